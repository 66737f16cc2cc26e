/*
 * Checks how the command line is read, how quoted text is shortened for messages, and what the
 * bash completion offers. Most tests hand a list of words to a small helper that builds an
 * argument vector and returns the parser's result: either filled options, or text for one of the
 * two streams with an exit status. Several tests walk the option table itself, so a new row is
 * held to the same rules in the help, the parser and the completion without a new test. The
 * completion test writes a script, runs it in bash and compares the replies with that same table.
 */
#include "cli/options.h"

#include "calculator/port_choices.h"
#include "cli/excerpt.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace dualreflex {
namespace {

// Takes the words by value because the parser is given writable pointers into them. The program
// name goes in before any pointer is taken, since an insertion may move the strings. The closing
// null pointer is in the vector but not in the count, as for main: {"--vb", "60"} gives a count of
// 3 and four pointers.
ParsedCommandLine parse(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "dualreflex");
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  return parseCommandLine(static_cast<int>(arguments.size()), argv.data());
}

std::string spelled(const OptionRow& row) { return std::string("--") + row.name; }

// Rebuilds the left column of the help from each row and looks for it in the real text, so a row
// with a changed name, letter or argument must show up there in the same form.
TEST(OptionTable, EveryOptionIsInTheHelpWithItsArgumentAndText) {
  const std::string help = usageText();
  for (const OptionRow& row : optionTable()) {
    // Four blanks stand in for "-x, ", so that long names line up whether or not the option has a
    // letter.
    std::string names = row.letter != 0 ? std::string("-") + row.letter + ", " : "    ";
    names += spelled(row);
    if (row.argument != nullptr) {
      // The brackets take in the equals sign, because an optional argument can only be given
      // joined to the name.
      names += row.argumentOptional ? std::string("[=") + row.argument + "]"
                                    : std::string("=") + row.argument;
    }
    // Only the first line of a help text is looked for, as later lines are laid out under it with
    // an indent of their own.
    const std::string firstLine = std::string(row.help).substr(0, std::string(row.help).find('\n'));
    // The line break in front and the blank behind pin the match to a whole entry: a name that
    // merely begins another option's name, or is mentioned in running text, does not count.
    const auto at = help.find("\n  " + names + " ");
    ASSERT_NE(at, std::string::npos) << names;
    // The 3 is the length of the line break and two blanks that were searched for along with the
    // names. From there the first character that is not a blank must be where the help text
    // starts, so nothing may stand between the two columns.
    EXPECT_EQ(help.find(firstLine, at), help.find_first_not_of(' ', at + 3 + names.size()))
        << names;
  }
}

TEST(OptionTable, EveryOptionIsKnownByItsLongAndShortName) {
  for (const OptionRow& row : optionTable()) {
    std::vector<std::string> spellings = {spelled(row)};
    if (row.letter != 0) spellings.push_back(std::string("-") + row.letter);
    for (const std::string& name : spellings) {
      // An option that must have an argument is first tried alone, which has to fail; below it
      // gets one and has to be recognized.
      if (row.argument != nullptr && !row.argumentOptional) {
        EXPECT_NE(parse({name}).err.find("' requires an argument"), std::string::npos) << name;
      }
      // A plain "1" will do as a value except where the parser checks the word against the list of
      // formats; there "csv" is used.
      std::vector<std::string> args = {name};
      if (row.argument != nullptr && !row.argumentOptional)
        args.push_back(row.completion == Completion::formats ? "csv" : "1");
      const ParsedCommandLine parsed = parse(args);
      EXPECT_EQ(parsed.err.find("unrecognized"), std::string::npos) << name;
      // A row with nothing to store its value is one that answers at once with text on standard
      // output, so no options are looked at.
      if (row.take == nullptr) {
        EXPECT_FALSE(parsed.out.empty()) << name;  // help or version
      } else if (!row.design) {
        ASSERT_TRUE(parsed.options.has_value()) << name;
        EXPECT_FALSE(parsed.options->designMode) << name;
      } else if (parsed.options) {
        EXPECT_TRUE(parsed.options->designMode) << name;  // --batch
      } else {
        // A design option given alone may leave the design incomplete. That error is accepted
        // here, as it shows the option was recognized and did switch to design mode.
        EXPECT_NE(parsed.err.find("missing '--"), std::string::npos) << name << parsed.err;
      }
    }
  }
}

// Numbers are kept as the text that was typed: "6E1" and "&H5" must come through unchanged, so
// reading them as numbers is left to a later step. The list mixes values given as the next word,
// joined by an equals sign and after a short option.
TEST(OptionTable, ArgumentsLandInTheirFields) {
  const ParsedCommandLine parsed =
      parse({"--vb", "6E1", "--f1=40", "--d", "&H5", "--imperial", "--name", "A B", "--format",
             "json", "--report", "-", "--print", "-P", "office"});
  ASSERT_TRUE(parsed.options.has_value()) << parsed.err;
  const Options& o = *parsed.options;
  EXPECT_TRUE(o.designMode);
  EXPECT_EQ(o.VB, "6E1");
  EXPECT_EQ(o.F1, "40");
  EXPECT_EQ(o.D, "&H5");
  EXPECT_TRUE(o.imperial);
  EXPECT_EQ(o.name, "A B");
  EXPECT_EQ(o.format, OutputFormat::json);
  EXPECT_EQ(o.report, "-");
  EXPECT_TRUE(o.print);
  EXPECT_EQ(o.printer, "office");
  // A printer's name alone does not ask for a design, so the program stays in its dialogue.
  const ParsedCommandLine dialogue = parse({"-P", "office"});
  ASSERT_TRUE(dialogue.options.has_value());
  EXPECT_FALSE(dialogue.options->designMode);
}

// Compares the whole error text, so a message with anything added or missing fails. An abbreviated
// option is named in full: "--vers=1" is answered with '--version'. An empty argument counts as
// one too, as "--print=" shows.
TEST(OptionTable, SaysWhichOptionTakesNoArgument) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // Exactly the length that an excerpt keeps. With two dashes in front it is 82 characters, so the
  // message shows the dashes, 78 letters and the dots; with "!" behind it is 81, so all 80 letters
  // stay and only the "!" gives way.
  const std::string z80(80, 'z');
  const Case cases[] = {
      {{"--imperial=yes"}, "option '--imperial' doesn't allow an argument"},
      {{"--help=x"}, "option '--help' doesn't allow an argument"},
      {{"--vers=1"}, "option '--version' doesn't allow an argument"},
      {{"--vb", "1", "--print="}, "option '--print' doesn't allow an argument"},
      {{"--bogus=3"}, "unrecognized option '--bogus=3'"},
      {{"-x"}, "unrecognized option '-x'"},
      {{"--" + z80}, "unrecognized option '--" + z80.substr(2) + "...'"},
      {{"--format", z80 + "!"},
       "invalid format '" + z80 + "...' for '--format': text, csv, json, table, frd or zma"},
      // A text from outside never reaches the terminal raw.
      {{"--format", "6\x1b]0;PWNED\a\x1b[2J"},
       "invalid format '6\\e]0;PWNED\\x07\\e[2J' for '--format': text, csv, json, table, frd or "
       "zma"},
      {{"--\x1b[2J"}, "unrecognized option '--\\e[2J'"},
      {{"-\x1b"}, "unrecognized option '-\\e'"},
      // A character beyond ASCII is named whole, not by its first byte.
      {{"-\u00e9"}, "unrecognized option '-\u00e9'"},
      {{"-\u00e9a", "--vb", "60"}, "unrecognized option '-\u00e9'"},
      {{"-\u20ac"}, "unrecognized option '-\u20ac'"},
      {{"-\xff"}, "unrecognized option '-\\xff'"},
      {{"--na\u009bme=x"}, "unrecognized option '--na\\x9bme=x'"},
  };
  for (const Case& c : cases) {
    const ParsedCommandLine parsed = parse(c.arguments);
    EXPECT_EQ(parsed.exitStatus, 2) << c.arguments[0];
    EXPECT_EQ(parsed.err, usageErrorText(c.message)) << c.arguments[0];
  }
}

// A word that starts with two dashes is not swallowed as the value of the option before it, so the
// message can point at the option whose value was forgotten. The following option is named without
// its own value: "--vb=60" is told as '--vb'.
TEST(OptionTable, SaysWhichOptionHasNoValueWhenTheNextOptionFollows) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // With its two dashes this makes 92 characters, of which 80 are shown: the dashes and 78
  // letters.
  const std::string z90(90, 'z');
  const Case cases[] = {
      {{"--vb", "--f1", "40", "--d", "5"},
       "option '--vb' requires an argument; '--f1' is an option"},
      {{"--vb", "60", "--f1", "--d", "5"},
       "option '--f1' requires an argument; '--d' is an option"},
      {{"--vb", "60", "--f1", "40", "--d", "--imperial"},
       "option '--d' requires an argument; '--imperial' is an option"},
      {{"--name", "--vb=60"}, "option '--name' requires an argument; '--vb' is an option"},
      {{"--temp", "--f1"}, "option '--temperature' requires an argument; '--f1' is an option"},
      {{"-o", "--batch", "x.csv"}, "option '-o' requires an argument; '--batch' is an option"},
      {{"-P", "--" + z90},
       "option '-P' requires an argument; '--" + z90.substr(0, 78) + "...' is an option"},
  };
  for (const Case& c : cases) {
    const ParsedCommandLine parsed = parse(c.arguments);
    EXPECT_EQ(parsed.exitStatus, 2) << c.message;
    EXPECT_EQ(parsed.err, usageErrorText(c.message));
  }
  // What only begins with a dash is a value: a negative number, a sweep, a
  // value given with '=' and a short option's value.
  const ParsedCommandLine values = parse({"--vb", "-60", "--f1", "-40:-20:10", "--d=--5",
                                          "--temperature", "-5", "-o", "-", "--name", "-"});
  ASSERT_TRUE(values.options.has_value()) << values.err;
  EXPECT_EQ(values.options->VB, "-60");
  EXPECT_EQ(values.options->F1, "-40:-20:10");
  // Joined by an equals sign, even a text with two dashes in front belongs to the option, since
  // there is no next word it could be mistaken for.
  EXPECT_EQ(values.options->D, "--5");
  EXPECT_EQ(values.options->temperature, "-5");
  EXPECT_EQ(values.options->output, "-");
  EXPECT_EQ(values.options->name, "-");
}

// Each parse starts afresh, also after one that stopped inside a group of
// letters whose arguments are still there: the next one is read as given.
TEST(OptionTable, AParseThatStoppedHalfWayLeavesNothingToTheNext) {
  // The groups stop at their first letter, either because it prints and ends the parse or because
  // it is unknown, which leaves a second letter unread.
  for (const char* stopped : {"-Vh", "-xh", "-hV"}) {
    // Both strings are declared outside the call so that their memory is still valid, and still
    // holds the unread letter, when the second parse runs. With the helper the words would be gone
    // by then, and a leftover pointer into them might go unnoticed.
    std::string program = "dualreflex", group = stopped;
    char* first[] = {program.data(), group.data(), nullptr};
    const ParsedCommandLine before = parseCommandLine(2, first);
    EXPECT_TRUE(!before.options && (!before.out.empty() || before.exitStatus == 2)) << stopped;
    // The first vector stays as it was while the next is parsed.
    const ParsedCommandLine next = parse({"--vb", "60", "--f1", "40", "--d", "5"});
    ASSERT_TRUE(next.options) << stopped << ": " << next.out << next.err;
    EXPECT_EQ(*next.options->VB, "60") << stopped;
    EXPECT_EQ(*next.options->D, "5") << stopped;
  }
}

TEST(Excerpt, CutsAfterEightyCharactersWithAnEllipsis) {
  // One short of the limit, so in the cases below the next character is the 80th and still shown,
  // and one more brings the dots. The euro sign after it makes 82 bytes but 80 characters, so
  // nothing is cut. The first two bytes of a three-byte character are expected as two escapes
  // before the dots.
  const std::string e79(79, 'e');
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"", ""},
      {e79 + "x", e79 + "x"},
      {e79 + "xy", e79 + "x..."},
      {std::string(1'000'000, 'b'), std::string(80, 'b') + "..."},
      // Characters, not bytes: no character is cut in two.
      {e79 + "\u00e9\u00e9", e79 + "\u00e9..."},
      {e79 + "\u20ac", e79 + "\u20ac"},
      // A byte that is no UTF-8 counts as one, and is shown as its escape.
      {e79 + "\xff\xff", e79 + "\\xff..."},
      {e79 + "\xe2\x82" + "ab", e79 + "\\xe2\\x82..."},
      // Controls are shown as escapes, each counted as the one character it is.
      {"6\x1b]0;PWNED\a\x1b[2J", "6\\e]0;PWNED\\x07\\e[2J"},
      {"\u009b2J \u0085", "\\x9b2J \\x85"},
      {e79 + "\x1b\x1b", e79 + "\\e..."},
  };
  // The label is cut to 100 bytes, as one case is a million bytes long.
  for (const Case& c : cases) EXPECT_EQ(excerpt(c.text), c.shown) << c.text.substr(0, 100);
}

// --align takes its kind only as --align=KIND; the search's options land as
// typed, and the ones that do not go with it are usage errors.
TEST(OptionTable, TheSearchsOptionsLandInTheirFields) {
  // The kind is matched without regard to case and stored in small letters. Other values keep
  // their spelling, the unit in "30cm" included. A range of two numbers is accepted for the volume
  // here, while the three-part sweep "1:9:1" is refused below.
  const ParsedCommandLine free =
      parse({"--fs", "38", "--align=FREE", "--ripple", "2", "--up-to=150", "--max-port", "30cm",
             "--vb", "40:80", "--d", "6"});
  ASSERT_TRUE(free.options.has_value()) << free.err;
  EXPECT_TRUE(free.options->designMode);
  EXPECT_EQ(free.options->align, "free");
  EXPECT_EQ(free.options->ripple, "2");
  EXPECT_EQ(free.options->upTo, "150");
  EXPECT_EQ(free.options->maxPort, "30cm");
  EXPECT_EQ(free.options->VB, "40:80");
  EXPECT_EQ(free.options->D, "6");
  // Without a kind the option stands for "design". The next word is left alone, which is why
  // "--align free" below fails with an extra operand instead of choosing a kind.
  const ParsedCommandLine design = parse({"--align", "--driver", "woofer.txt"});
  ASSERT_TRUE(design.options.has_value()) << design.err;
  EXPECT_EQ(design.options->align, "design");
  EXPECT_FALSE(
      parse({"--fs", "38", "--vb", "60", "--f1", "40", "--d", "5"}).options->align.has_value());
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const Case cases[] = {
      {{"--fs", "38", "--align", "free"}, "extra operand 'free'"},
      {{"--fs", "38", "--align=tight"}, "invalid value 'tight' for '--align'"},
      {{"--fs", "38", "--align", "--batch", "rows.csv"}, "not with '--batch'"},
      {{"--fs", "38", "--align", "--vb", "1:9:1"}, "takes no sweep"},
      {{"--fs", "38", "--align", "--d", "4:6"}, "takes no sweep of '--d'"},
      {{"--fs", "38", "--align", "--print"}, "'--report' and '--print'"},
      {{"--vb", "60", "--f1", "40", "--d", "5", "--max-port", "20"},
       "'--max-port' goes with '--align'"},
      {{"--batch", "rows.csv", "--up-to", "100"}, "'--up-to' goes with '--align'"},
  };
  for (const Case& c : cases) {
    const ParsedCommandLine parsed = parse(c.arguments);
    EXPECT_FALSE(parsed.options.has_value()) << c.message;
    EXPECT_EQ(parsed.exitStatus, 2) << c.message;
    // Only a telling part of each message is looked for, so the rest of its wording can change
    // without touching these cases.
    EXPECT_NE(parsed.err.find(c.message), std::string::npos) << parsed.err;
  }
}

// The bash completion, run by bash: what it offers after each option and
// for an option's own name must be what the option table says.
TEST(BashCompletion, OffersWhatTheOptionTableSays) {
  if (std::system("command -v bash >/dev/null 2>&1") != 0) GTEST_SKIP() << "no bash";
  // An array and not a pointer to a literal, because mkdtemp writes the name it chose over the six
  // X's.
  char pattern[] = "/tmp/dualreflex-completion-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path work = pattern;
  // Each stream is a temporary that closes at the end of its statement, so the files are complete
  // before bash sees them.
  std::ofstream(work / "designs.csv") << "name,units,VB,F1,D\n";
  std::ofstream(work / "my designs.csv") << "name,units,VB,F1,D\n";  // a blank in the name
  // Takes the place of the system's lpstat, because the script puts this folder first in PATH. The
  // printers offered are then the same on every machine; the file must be executable to be found.
  std::ofstream(work / "lpstat") << "#!/bin/sh\necho office\necho lab\n";
  std::filesystem::permissions(work / "lpstat", std::filesystem::perms::owner_all);

  // Each case: the word before the cursor ("" for none), then the replies.
  std::vector<std::string> before = {""};
  for (const OptionRow& row : optionTable()) {
    before.push_back(spelled(row));
    if (row.letter != 0) before.push_back(std::string("-") + row.letter);
  }
  std::ostringstream script;
  script << "source '" << DUALREFLEX_SOURCE_DIR << "/doc/dualreflex.bash-completion'\n"
         << "cd '" << work.string() << "' && PATH=\"$PWD:$PATH\"\n";
  for (const std::string& word : before) {
    // Sets by hand the variables that bash fills before it calls a completion. The cursor is on an
    // empty last word: index 2 after an option, index 1 when nothing comes before. COMPREPLY is
    // emptied each time, or the replies of the last call could be counted again. The line with "@"
    // tells the reader below which case the replies belong to.
    script << "echo '@" << word << "'; COMP_WORDS=(dualreflex " << (word.empty() ? "" : word)
           << " ''); COMP_CWORD=" << (word.empty() ? 1 : 2)
           << "; COMPREPLY=(); _dualreflex; printf '%s\\n' \"${COMPREPLY[@]}\"\n";
  }
  // --name=VALUE as one word, and as bash splits it: --name, =, VALUE.
  for (const OptionRow& row : optionTable()) {
    if (row.argument == nullptr) continue;
    script << "echo '@" << spelled(row) << "='; COMP_WORDS=(dualreflex '" << spelled(row)
           << "='); COMP_CWORD=1; COMPREPLY=(); _dualreflex_joined; printf '%s\\n' "
              "\"${COMPREPLY[@]}\"\n";
    // Here the words are the program, the name, the equals sign and the empty value, so the cursor
    // is at index 3. The key has its equals sign in front, to keep it apart from the one-word
    // form, whose key ends with it.
    script
        << "echo '@=" << spelled(row) << "'; COMP_WORDS=(dualreflex '" << spelled(row)
        << "' = ''); COMP_CWORD=3; COMPREPLY=(); _dualreflex; printf '%s\\n' \"${COMPREPLY[@]}\"\n";
  }
  // The script lies in the folder that it completes file names in, so it is itself among the
  // expected replies.
  std::ofstream(work / "run.sh") << script.str();
  std::FILE* output = popen(("bash '" + (work / "run.sh").string() + "'").c_str(), "r");
  ASSERT_NE(output, nullptr);
  std::map<std::string, std::set<std::string>> replies;
  std::string current;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, output) != nullptr) {
    std::string line(buffer);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (!line.empty() && line[0] == '@') {
      current = line.substr(1);
      // Makes an entry even for a case with no replies. printf prints one empty line for an empty
      // list, and that line is dropped below.
      replies[current];
    } else if (!line.empty()) {
      replies[current].insert(line);
    }
  }
  EXPECT_EQ(pclose(output), 0);
  std::filesystem::remove_all(work);

  std::set<std::string> everyName;
  for (const OptionRow& row : optionTable()) {
    everyName.insert(spelled(row));
    if (row.letter != 0) everyName.insert(std::string("-") + row.letter);
  }
  EXPECT_EQ(replies[""], everyName);
  for (const OptionRow& row : optionTable()) {
    // Stays empty for an argument that has no completion of its own, such as a number: nothing may
    // be offered there.
    std::set<std::string> wanted;
    if (row.argument == nullptr) {
      wanted = everyName;  // a flag: the next word is an option again
    } else if (row.completion == Completion::file) {
      wanted = {"designs.csv", "my designs.csv", "lpstat", "run.sh"};
    } else if (row.completion == Completion::destination) {
      wanted = {"office", "lab"};
    } else if (row.completion == Completion::formats) {
      wanted = std::set<std::string>(std::begin(kFormatNames), std::end(kFormatNames));
    } else if (row.completion == Completion::endCorrections) {
      wanted.clear();
      for (const NamedEndCorrection& named : kNamedEndCorrections) wanted.insert(named.name);
    }
    // The joined forms are compared before the form with a separate word, because for an optional
    // argument the expected set is replaced in between.
    if (row.argument != nullptr) {
      // --name=VALUE split by bash, and whole (the option kept in front).
      EXPECT_EQ(replies["=" + spelled(row)], wanted) << spelled(row);
      std::set<std::string> joined;
      for (const std::string& w : wanted) joined.insert(spelled(row) + "=" + w);
      EXPECT_EQ(replies[spelled(row) + "="], joined) << spelled(row);
    }
    // An optional argument is only taken as --name=VALUE: then an option again.
    if (row.argumentOptional) wanted = everyName;
    EXPECT_EQ(replies[spelled(row)], wanted) << spelled(row);
    if (row.letter != 0) {
      EXPECT_EQ(replies[std::string("-") + row.letter], wanted) << row.letter;
    }
  }
}

}  // namespace
}  // namespace dualreflex
