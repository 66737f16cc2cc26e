#pragma once
#include <string>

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

}  // namespace dualreflex::terminfo
