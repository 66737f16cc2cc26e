#!/usr/bin/python3
"""Lists the functions that may catch an exception, by their linker names.

    catching_functions.py NM OUTPUT NAME... --in FILE...

Each NAME is a function's demangled name, with * standing for any text (its
parameters, say); every function that the FILEs define under a NAME is
written to OUTPUT by its linker name, one a line, for
-sEXCEPTION_CATCHING_ALLOWED=@OUTPUT. A NAME that no function matches stops
the build: a function renamed or moved would otherwise lose its catch
silently, and the exception would end the page instead. NM is llvm-nm (the
files may be LLVM bitcode).
"""
import fnmatch
import re
import subprocess
import sys


def defined(nm, files, demangle):
    """The functions that `files` define, in nm's order."""
    listing = subprocess.run([nm, *(['--demangle'] if demangle else []), *files],
                             check=True, capture_output=True, text=True).stdout
    lines = (re.fullmatch(r'\s*(?:[0-9a-f-]+ )?([A-Za-z]) (.+)', line) for line in listing.splitlines())
    return [line[2] for line in lines if line and line[1] in 'Tt']


def main(nm, output, *arguments):
    if '--in' not in arguments:
        sys.exit(__doc__)
    split = arguments.index('--in')
    names, files = arguments[:split], arguments[split + 1:]
    # The same listing twice, once demangled: the lines pair up.
    pairs = list(zip(defined(nm, files, demangle=True), defined(nm, files, demangle=False)))
    chosen, unmatched = set(), []
    for name in names:
        found = {linker for readable, linker in pairs if fnmatch.fnmatchcase(readable, name)}
        if not found:
            unmatched.append(name)
        chosen |= found
    if unmatched:
        sys.exit('catching_functions.py: no function is named ' + ', '.join(unmatched))
    with open(output, 'w', encoding='utf-8') as f:
        f.write(''.join(f'{name}\n' for name in sorted(chosen)))


if __name__ == '__main__':
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
