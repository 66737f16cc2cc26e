#!/usr/bin/python3
"""Lists the functions of the command line's code for Asyncify to leave alone.

    asyncify_remove.py NM OUTPUT COMMAND_LINE_FILE... --others OTHER_FILE...

The screen's program waits for keys and tones through Asyncify, which would
make every function that might be on the way to such a wait able to stop and
resume, and that doubles the code. The command line's code (the libraries
and objects before --others) never waits, and the screen's program never
calls it: the functions that only those files define are listed in OUTPUT
(one a line), for -sASYNCIFY_REMOVE=@OUTPUT. A function that any other file
defines too (a template or an inline function the screen's code may use)
stays out of the list, and so does one that another file calls. NM is
llvm-nm (the files may be LLVM bitcode); the names are demangled, as
Asyncify reads them, and cut to wildcards (pattern()), a class or namespace
that only the command line has as one (scopes()).
"""
import re
import subprocess
import sys


def functions(nm, files, used=False):
    """The demangled names of the functions that `files` define, and with
    `used` also of those they call from elsewhere."""
    kinds = 'TtWwU' if used else 'TtWw'
    listing = subprocess.run([nm, '--demangle', *files], check=True, capture_output=True, text=True).stdout
    # "ADDRESS KIND NAME" (dashes for the address in bitcode), or "KIND NAME"
    # after blanks for a call to elsewhere.
    lines = (re.fullmatch(r'\s*(?:[0-9a-f-]+ )?([A-Za-z]) (.+)', line) for line in listing.splitlines())
    return {line[2] for line in lines if line and line[1] in kinds}


def balanced(text):
    """Whether the brackets of `text` pair up: Binaryen splits the list at
    commas outside brackets and refuses a name whose brackets do not."""
    closing = {')': '(', '>': '<', ']': '['}
    opened = []
    for c in text:
        if c in '(<[':
            opened.append(c)
        elif c in closing:
            if not opened or opened.pop() != closing[c]:
                return False
    return not opened


def pattern(name):
    """The project's function `name` up to its parameters, then wildcards
    for them (its overloads and lambdas too); each character that the list
    cannot hold (a comma, a dot, a question mark) a wildcard as well. None
    for a name that is no function, or whose brackets would not balance."""
    if re.fullmatch(r'dualreflex_\w+', name):
        return name  # one of the page's C functions
    start = name.replace('(anonymous namespace)', '_anonymous_namespace_').find('(')
    if start < 0 or re.search(r'operator(<|>|->|\(\))', name):
        return None
    wildcards = re.sub(r'[,.?]', '*', name[:start]) + '(*)*'
    return wildcards if balanced(wildcards) else None


def matches(wildcards, name):
    return re.fullmatch('.*'.join(re.escape(part) for part in wildcards.split('*')), name, re.S) is not None


def scopes(wildcards):
    """The scopes around the function of `wildcards`, outermost first past
    the project's own, each as the wildcards of all that it holds:
    'a::B::f(*)*' gives 'a::B::*'."""
    parts, depth, start = [], 0, 0
    head = wildcards[:-len('(*)*')]
    for at, c in enumerate(head):
        depth += c in '(<[' or -(c in ')>]')
        if depth == 0 and head.startswith('::', at) and at > start:
            parts.append(head[start:at])
            start = at + 2
    return ['::'.join(parts[:n]) + '::*' for n in range(2, len(parts) + 1)]


def main(nm, output, *files):
    if '--others' not in files:
        sys.exit(__doc__)
    split = files.index('--others')
    others = functions(nm, files[split + 1:], used=True)
    # The project's own functions: the templates of the standard library that
    # only the command line uses are left as they are.
    removed = {name for name in functions(nm, files[:split]) - others
               if name.startswith(('dualreflex::', 'dualreflex_'))}

    def alone(wildcards):
        literal = wildcards.split('*', 1)[0]
        return not any(matches(wildcards, other) for other in others if other.startswith(literal))

    patterns = set()
    for name in removed:
        wildcards = pattern(name)
        if wildcards is None or not alone(wildcards):
            continue
        # A whole class or namespace that only the command line has is one
        # pattern: fewer names to match, and fewer that the optimizer finds
        # inlined away and warns of.
        patterns.add(next((scope for scope in scopes(wildcards) if balanced(scope) and alone(scope)), wildcards))
    with open(output, 'w', encoding='utf-8') as f:
        f.write(''.join(f'{p}\n' for p in sorted(patterns)))


if __name__ == '__main__':
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
