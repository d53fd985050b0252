// Simulation side of the random number generator: make its numbers
// reproducible (a seed) or exact (scripted words). A fresh machine draws a new
// seed from the host and forgets any script.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::sim {

// The generator restarts from `seed`: the same seed gives the same numbers.
void seedRandom(std::uint64_t seed);
// The next raw 32-bit words the generator draws are these, in order; after
// them it goes on with its own. Each number in a range is made from the words
// as the generator makes it from its own: a word that would make the
// distribution uneven is drawn again (for 1...4294967295 the word 0xFFFFFFFF),
// any other word w gives low + w mod (high - low + 1).
void scriptRandomWords(std::vector<std::uint32_t> words);
// How many scripted words are still waiting to be drawn.
std::size_t scriptedRandomWordsLeft();

}  // namespace platform::sim
