// A public platform header that hands its JSON library on to whoever includes it.
#pragma once
#include <nlohmann/json_fwd.hpp>
