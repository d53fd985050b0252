// The app's delegate, a floor above display/.
#pragma once
