// The files a command line or a second instance hands to VK2: the option values of the command
// line, and the command line out of a second instance's WM_COPYDATA block.
#pragma once
#include <cstdint>
#include <optional>

#include "platform/core/cstring.h"

// The buffer an option's value is read into (the value keeps at most one character less).
inline constexpr int kOptionArgumentSize = 260;

// The value behind an option; atOption points at the option's text. After the option comes the
// first blank, then blanks; a value beginning with '"' runs to the next '"' (both dropped), any
// other value to the next blank. The scan stops at the end of the text; at most size - 1
// characters are kept, followed by a NUL. Returns the value's length (0: the option is ignored).
int ParseOptionArgument(const wchar_t* atOption, wchar_t* buffer, int size);

// The value of an option found anywhere in the command line (case-sensitive); empty when the
// option is absent or has no value.
CString OptionValue(const wchar_t* commandLine, const wchar_t* option);

inline constexpr wchar_t kExerciseOption[] = L"/Exercise";
inline constexpr wchar_t kCompetitionOption[] = L"/Competition";
inline constexpr wchar_t kWorldOption[] = L"/World";

// A second instance's command line out of a WM_COPYDATA block. Any local process can send one,
// so the block is checked before it is read as text: dwData 1, a byte count that is even, not 0
// and at most 64 KiB, and a NUL among its characters. Anything else gives nothing.
inline constexpr std::uint32_t kMaxCopyDataBytes = 64 * 1024;
std::optional<CString> CommandLineFromCopyData(std::uintptr_t dwData, std::uint32_t bytes, const void* data);
