// The stand-in engine library's record of its calls: each export keeps its name and arguments
// (integers and addresses in hexadecimal, floats as numbers) as one line, and answers what the
// test set for it (0 by default; VKVersion 0x40045). The test reads the lines through the
// library's own exports:
//   int32_t StandInLog(char* buffer, int32_t size)    the lines, each ending in '\n'; their length
//   void StandInClear()
//   void StandInAnswer(const char* name, uint32_t answer)
#pragma once
#include <cstdint>
#include <string>
#include <type_traits>

class StandInCall {
 public:
  explicit StandInCall(const char* name);
  ~StandInCall();
  template <class T>
  void Arg(T value) {
    if constexpr (std::is_floating_point_v<T>) {
      AddReal(static_cast<double>(value));
    } else if constexpr (std::is_pointer_v<T>) {
      AddNumber(reinterpret_cast<std::uintptr_t>(value));
    } else {
      AddNumber(static_cast<std::uint64_t>(value));
    }
  }
  std::uint32_t Answer() const;

 private:
  std::string m_line;
  std::string m_name;
  void AddNumber(std::uint64_t v);
  void AddReal(double v);
};
