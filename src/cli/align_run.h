#pragma once
// The search for the box that suits the driver on the command line
// (--align, --align=free): its options read and checked, the search run
// (search/align.h) and its results written (align_output.h). The search
// itself knows no option; here are only the conversions at its edge.
#include "cli/failure.h"
#include "cli/options.h"
#include "cli/runner.h"

namespace dualreflex {

/// Whether the options given go with --align; a usage error naming the one
/// that does not, or the driver missing.
Status checkAlignOptions(const Options& options);

/// A usage error when an option of the search (--ripple, --up-to,
/// --max-port) is given without --align.
Status checkAlignOnly(const Options& options);

/// Runs the search that `options` ask for and writes its results; the exit
/// status: 0, 1 when no box meets the constraints or an output failed, 2 on
/// a usage error.
int runAlign(const Options& options, const Outlets& outlets);

}  // namespace dualreflex
