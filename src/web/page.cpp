/*
 * Forwards the program's calls to JavaScript functions on Module.page, or to Emscripten for
 * sleeping and the steady clock. Text is decoded into JavaScript strings during the call, so its
 * pointers need live no longer. Waiting for keys and sleeping suspend the program.
 */
#include "web/page.h"

#include <emscripten.h>

#include <cstdint>

// clang-format off
EM_JS(void, js_begin_line, (int line), { Module.page.beginLine(line); });
EM_JS(void, js_add_run, (const char* text, int inverted), {
  Module.page.addRun(UTF8ToString(text), inverted !== 0);
});
// The await suspends the C++ stack, so the browser can run the handlers that lead to
// js_keys_arrived.
EM_ASYNC_JS(void, js_wait_for_keys, (), { await Module.page.keysWaited(); });
EM_JS(void, js_keys_arrived, (), { Module.page.keysArrived(); });
EM_JS(double, js_audio_time, (), { return Module.page.audioTime(); });
EM_JS(void, js_schedule_tone, (double frequency, double start, double stop), {
  Module.page.tone(frequency, start, stop);
});
// slice copies the bytes, so the page's array outlasts the caller's buffer.
EM_JS(void, js_add_to_paper, (const std::uint8_t* bytes, int length, const char* text), {
  Module.page.addToPaper(HEAPU8.slice(bytes, bytes + length), UTF8ToString(text));
});
EM_JS(void, js_program_ended, (int status, const char* errorLine, const char* reason), {
  Module.page.ended(status, UTF8ToString(errorLine), UTF8ToString(reason));
});
// clang-format on

namespace dualreflex::page {

void showLine(int line, const std::vector<TextRun>& runs) {
  js_begin_line(line);
  for (const TextRun& run : runs) js_add_run(run.utf8.c_str(), run.inverted);
}

void waitForKeys() { js_wait_for_keys(); }
void keysArrived() { js_keys_arrived(); }
double audioTime() { return js_audio_time(); }
void scheduleTone(double frequencyHz, double start, double stop) {
  js_schedule_tone(frequencyHz, start, stop);
}
// Adding 0.5 rounds to the nearest millisecond: 0.0126 s gives 13.1, cut to 13.
void sleep(double seconds) { emscripten_sleep(static_cast<unsigned>(seconds * 1000 + 0.5)); }
double clockSeconds() { return emscripten_get_now() / 1000; }

void addToPaper(std::string_view bytes, std::string_view text) {
  // A string_view need not end in NUL, which UTF8ToString looks for; the bytes travel with their
  // length instead.
  const std::string terminated(text);
  js_add_to_paper(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                  static_cast<int>(bytes.size()), terminated.c_str());
}

void programEnded(int status, const std::string& errorLine, const std::string& reason) {
  js_program_ended(status, errorLine.c_str(), reason.c_str());
}

}  // namespace dualreflex::page
