#pragma once
// core's inspection side.
