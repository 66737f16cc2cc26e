// The program in a web page: wires the page's screen, keyboard, audio and
// paper view to the calculator. The page (web/page/page.js) calls
// dualreflex_run for each start; it returns when the program has ended.
#include <emscripten.h>

#include <new>

#include "calculator/program.h"
#include "console/line_input.h"
#include "console/screen.h"
#include "printer/printer_output.h"
#include "web/page.h"
#include "web/web_display.h"
#include "web/web_keyboard.h"
#include "web/web_printer_port.h"
#include "web/web_tones.h"

extern "C" EMSCRIPTEN_KEEPALIVE int dualreflex_run() {
  using namespace dualreflex;
  Outcome outcome;
  try {
    WebDisplay display;
    WebTones tones;
    Screen screen(display, tones);
    WebKeyboard keyboard;
    LineInput input(screen, keyboard);
    WebPrinterPort port;
    PrinterOutput paper(port);
    Program program(screen, input, paper);
    outcome = program.run();
  } catch (const std::bad_alloc&) {
    // Only setting up can get here: the dialogue stops with error 14.
    outcome = {1, "", "Program too big to fit in memory"};
  }
  page::programEnded(outcome.exitStatus, outcome.errorLine, outcome.reason);
  return outcome.exitStatus;
}
