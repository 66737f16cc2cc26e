#pragma once
// The forms a design's simulation is written in: the summary's lines, the
// response's table, CSV and JSON, and what its chart draws. (They are made
// in simulation.cpp, beside the simulation.)
#include <string>

#include "chart/response_chart.h"
#include "cli/simulation.h"

namespace dualreflex {

/// The summary as lines after the design's results.
std::string summaryText(const Simulation& simulation);
/// Appends the response as a table with the units in its header.
void appendResponseText(std::string& text, const Simulation& simulation);
/// The summary's CSV columns: the header's (",L0,F3,...") and a row's;
/// `freeBox`: with the free box's LVD1, LVD2, LVD3.
std::string summaryCsvHeader(bool freeBox = false);
std::string summaryCsv(const Simulation* simulation, bool freeBox = false);
/// The response's CSV: its header, and (appended) the rows of design number
/// `design`.
std::string responseCsvHeader();
void appendResponseCsv(std::string& text, int design, const Simulation& simulation);
/// The JSON members ,"summary":{...} and (appended) ,"response":[...].
std::string summaryJson(const Simulation& simulation);
void appendResponseJson(std::string& json, const Simulation& simulation);
/// What the response charts draw of a simulation, titled with the system's name.
ResponsePlot responsePlotOf(const Simulation& simulation, const std::string& name);
/// The summary for the builder's table.
std::string summaryTable(const Simulation& simulation);

}  // namespace dualreflex
