// The key decoder: the bytes of a terminal in reads of any length, with the
// escape delay passing between reads whenever bytes are held, with no key
// strings of the terminal's own, a fixed set of them or a set made of the
// input. The decoder as it was before (reference_key_decoder.h) takes the
// same bytes: the two must give the same keys, hold bytes at the same times
// and wait alike.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/codes.h"
#include "console/keyboard.h"
#include "fuzz_support.h"
#include "platform/key_decoder.h"
#include "reference_key_decoder.h"

using namespace dualreflex;
using dualreflex::fuzz::check;

namespace {

constexpr int kEscapeDelay = 25;

// Key strings of the Linux console and rxvt-unicode, as their descriptions give them.
KeyTable fixedKeys() {
  return learnedKeys({
      {"kf1", "\x1b[[A"},
      {"kf5", "\x1b[[E"},
      {"kcbt", "\x1b\t"},
      {"kcub1", "\x1b[D"},
      {"kDC", "\x1b[3$"},
      {"kfnd", "\x1b[1~"},
      {"kmous", "\x1b[M"},
      {"kent", "\x1bOM"},
      {"kf13", "\x1b[25~"},
      {"kf14", "\x1b[25;2~"},
  });
}

// Up to eight strings of the input's choosing, of bytes that sequences are
// made of (so that they begin one another and the rules' sequences), each a
// key that a description's string can stand for.
KeyTable keysOfInput(FuzzedDataProvider& input) {
  static constexpr unsigned char kBytes[] = {0x1b, '[', 'O', '1', '2',  ';',  '~',  'A',
                                             'P',  'M', '$', ' ', '\t', 0xc3, 0xa9, 'x'};
  KeyTable keys;
  const int count = input.ConsumeIntegralInRange<int>(1, 8);
  for (int i = 0; i < count; ++i) {
    std::string bytes(1, '\x1b');
    const int length = input.ConsumeIntegralInRange<int>(1, 7);
    for (int j = 0; j < length; ++j)
      bytes.push_back(
          static_cast<char>(kBytes[input.ConsumeIntegral<std::uint8_t>() % sizeof kBytes]));
    static constexpr KeyPress kKeys[] = {{code::kNone, scan::kF1},
                                         {code::kNone, scan::kLeft},
                                         {code::kNone, scan::kHome},
                                         {code::kNone, scan::kNone},
                                         {'5', scan::kNone},
                                         {code::kCarriageReturn, scan::kEnter},
                                         {code::kBackspace, scan::kBackspace},
                                         {code::kNone, scan::kTab}};
    keys.push_back({bytes, kKeys[input.ConsumeIntegral<std::uint8_t>() % std::size(kKeys)]});
  }
  return keys;
}

// Takes the keys decoded so far, the same from both decoders; each is a key
// that the dialogue can take.
std::size_t drain(KeyDecoder& decoder, reference::ReferenceKeyDecoder& reference,
                  std::vector<KeyPress>& keys) {
  std::size_t taken = 0;
  for (;;) {
    const auto key = decoder.take();
    const auto expected = reference.take();
    check(key.has_value() == expected.has_value(), "as many keys as the reference decoder gives");
    if (!key) return taken;
    check(*key == *expected, "the reference decoder's keys");
    // The editing codes come only with their own keys: a glyph never edits.
    if (key->code == code::kBackspace) check(key->scan == scan::kBackspace, "code 8 is Backspace");
    if (key->code == code::kCarriageReturn) check(key->scan == scan::kEnter, "code 13 is Enter");
    if (key->code == code::kEscape) check(key->scan == scan::kEscape, "code 27 is Escape");
    keys.push_back(*key);
    ++taken;
  }
}

void checkWait(const KeyDecoder& decoder, const reference::ReferenceKeyDecoder& reference) {
  check(decoder.pending() == reference.pending(),
        "bytes held when the reference decoder holds some");
  const int wait = decoder.wait(kEscapeDelay);
  check(wait == reference.wait(kEscapeDelay), "the reference decoder's wait");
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
  const bool utf8 = input.ConsumeBool();
  KeyTable table;
  switch (input.ConsumeIntegralInRange<int>(0, 3)) {
    case 1: table = fixedKeys(); break;
    case 2: table = keysOfInput(input); break;
    default: break;  // the rules alone, as the seeds were made
  }
  KeyDecoder decoder(utf8, table);
  reference::ReferenceKeyDecoder reference(utf8, table);
  std::vector<KeyPress> keys;
  std::size_t fed = 0;
  while (input.remaining_bytes() > 0) {
    const auto read =
        input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(1, 24));
    const std::uint8_t after = input.ConsumeIntegral<std::uint8_t>();
    for (const std::uint8_t byte : read) {
      const bool held = decoder.pending();
      const std::size_t before = keys.size();
      decoder.feed(byte);
      reference.feed(byte);
      ++fed;
      checkWait(decoder, reference);
      // A printable ASCII character on its own is that key.
      if (!held && byte >= 0x20 && byte < 0x7F) {
        check(
            drain(decoder, reference, keys) == 1 && keys.back().code == byte && !decoder.pending(),
            "a printable character is its key", std::string(1, static_cast<char>(byte)));
      }
      drain(decoder, reference, keys);
      // A key broken off, and the byte's own.
      if (table.empty()) check(keys.size() - before <= 2, "a byte ends at most two keys");
    }
    // The escape delay passed with no more bytes.
    if ((after & 1) && decoder.pending()) {
      decoder.expire();
      reference.expire();
      check(!decoder.pending(), "the delay completes what is held");
      checkWait(decoder, reference);
    }
    drain(decoder, reference, keys);
  }
  if (decoder.pending()) {
    decoder.expire();
    reference.expire();
  }
  drain(decoder, reference, keys);
  check(!decoder.pending() && !reference.pending() && keys.size() <= fed,
        "every key took at least one byte");
  return 0;
}
