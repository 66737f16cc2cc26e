// The key decoder: the bytes of a terminal in reads of any length, with the
// escape delay passing between reads whenever bytes are held.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/codes.h"
#include "console/keyboard.h"
#include "fuzz_support.h"
#include "platform/key_decoder.h"

using namespace dualreflex;
using dualreflex::fuzz::check;

namespace {

constexpr int kEscapeDelay = 25;

// Takes the keys decoded so far; each is a key that the dialogue can take.
std::size_t drain(KeyDecoder& decoder, std::vector<KeyPress>& keys) {
  std::size_t taken = 0;
  while (const auto key = decoder.take()) {
    // The editing codes come only with their own keys: a glyph never edits.
    if (key->code == code::kBackspace) check(key->scan == scan::kBackspace, "code 8 is Backspace");
    if (key->code == code::kCarriageReturn) check(key->scan == scan::kEnter, "code 13 is Enter");
    if (key->code == code::kEscape) check(key->scan == scan::kEscape, "code 27 is Escape");
    keys.push_back(*key);
    ++taken;
  }
  return taken;
}

void checkWait(const KeyDecoder& decoder) {
  const int wait = decoder.wait(kEscapeDelay);
  if (!decoder.pending()) {
    check(wait == -1, "nothing held: the decoder waits for ever");
  } else {
    check(wait == kEscapeDelay || wait == KeyDecoder::kCharacterWait,
          "bytes held: the escape delay or the character's wait");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  KeyDecoder decoder(input.ConsumeBool());
  std::vector<KeyPress> keys;
  std::size_t fed = 0;
  while (input.remaining_bytes() > 0) {
    const auto read = input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(1, 24));
    const std::uint8_t after = input.ConsumeIntegral<std::uint8_t>();
    for (const std::uint8_t byte : read) {
      const bool held = decoder.pending();
      const std::size_t before = keys.size();
      decoder.feed(byte);
      ++fed;
      checkWait(decoder);
      // A printable ASCII character on its own is that key.
      if (!held && byte >= 0x20 && byte < 0x7F) {
        check(drain(decoder, keys) == 1 && keys.back().code == byte && !decoder.pending(),
              "a printable character is its key", std::string(1, static_cast<char>(byte)));
      }
      drain(decoder, keys);
      // A key broken off, and the byte's own.
      check(keys.size() - before <= 2, "a byte ends at most two keys");
    }
    // The escape delay passed with no more bytes.
    if ((after & 1) && decoder.pending()) {
      decoder.expire();
      check(!decoder.pending(), "the delay completes what is held");
      checkWait(decoder);
    }
    drain(decoder, keys);
  }
  if (decoder.pending()) decoder.expire();
  drain(decoder, keys);
  check(!decoder.pending() && keys.size() <= fed, "every key took at least one byte");
  return 0;
}
