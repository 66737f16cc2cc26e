#pragma once
// A design's response as the text files that crossover tools read: FRD
// (frequency in Hz, level in dB, phase in degrees) and ZMA (frequency,
// impedance magnitude in ohms, phase), each line three numbers parted by a
// blank, after a header of '*' comment lines that names the design, the
// drive and the distance. One design goes to standard output or -o FILE;
// a sweep's or a batch's designs each to a file of their own in -o DIR/.
#include <string>

#include "cli/design_request.h"
#include "cli/failure.h"
#include "cli/options.h"

namespace dualreflex {

/// Whether the format is FRD or ZMA.
bool isResponseFile(OutputFormat format);

/// Whether the run writes a file a design: FRD or ZMA with -o DIR/ (the
/// path ends with '/').
bool writesFilePerDesign(const Options& options);

/// Whether the FRD and ZMA options go together: a usage error without
/// --response, or for more than one design (`oneDesign` false) without
/// -o DIR/.
Status checkResponseFileOptions(const Options& options, bool oneDesign);

/// The design's response as an FRD file (or with `format` zma, a ZMA file);
/// empty when it has no simulation. The numbers are the CSV form's digits.
std::string responseFile(OutputFormat format, const ComputedDesign& design);

/// The name of the design's file in a directory: its system name with every
/// character but a letter, a digit, '.', '-' and '_' made '_' (no leading
/// '.', at most 64 bytes), a '-', its number and ".frd" or ".zma";
/// "design-N.frd" without a name.
std::string responseFileName(OutputFormat format, const ComputedDesign& design);

}  // namespace dualreflex
