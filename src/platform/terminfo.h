#pragma once
#include <string>
#include <utility>
#include <vector>

namespace dualreflex::terminfo {

/// `sequence` as the terminal is to receive it: put out through ncurses'
/// tputs, so that a padding marker (`$<5>`) becomes the padding the terminal
/// description asks for, or nothing where the terminal needs none, never text.
std::string putOut(const char* sequence);
/// A string capability of the current terminal description, put out;
/// empty when the description has none.
std::string capability(const char* name);
/// The capability as the description holds it, for tiparm; empty when absent.
std::string rawCapability(const char* name);
/// Every key capability of the current description, the standard ones and
/// the description's own (kDC5, kpADD): its name and string, as held.
std::vector<std::pair<std::string, std::string>> keyCapabilities();

}  // namespace dualreflex::terminfo
