// Damages scripts and images in ways that keep most of them nearly right.
#pragma once

#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace talmic::test {

// The same seed gives the same choices on every machine.
class Dice {
 public:
  explicit Dice(uint32_t seed) : m_engine(seed) {}

  uint32_t Any() { return m_engine(); }
  size_t Below(size_t limit) { return limit ? Any() % limit : 0; }
  bool OneIn(size_t odds) { return Below(odds) == 0; }
  const auto& Pick(const auto& choices) { return choices[Below(std::size(choices))]; }

 private:
  std::mt19937 m_engine;
};

// Takes material from the script itself and from `other`.
std::string MutateScript(Dice& dice, const std::string& script, const std::string& other);

std::vector<std::string> NamesIn(const std::string& script);

std::string MutateImage(Dice& dice, std::string image);

}  // namespace talmic::test
