#!/usr/bin/python3
"""Writes the page's HTML smaller, the same document to the browser.

    minify_html.py INPUT OUTPUT

Drops the comments, and the whitespace between tags where it cannot show:
between the children of a block (a div, a section, the body...) that holds at
most one piece of inline content (text, a span, a button...), as every such
run then starts or ends a line, and inside the head, a select or a datalist.
Every other run of spaces, tabs and line breaks becomes one space, as the
browser shows it, and so does the whitespace between a tag's attributes.
The contents of pre, textarea, script, style, title and noscript stay as
they are, and so does every attribute as written, its value and quotes.

It reads only the plain HTML that it knows, and fails, naming the line,
rather than guess: an unclosed comment, element or tag, an end tag that is
not the open element's, a "<" that begins no tag, a "/>" on an element that
has an end tag, an element that would close a <p> unsaid, text in the head
or in a select, markup of other kinds (CDATA, processing instructions, SVG,
MathML, the raw-text elements of old). It holds to the browser's default
rendering of the elements it treats as blocks: the page's style sheet may
make them flex, grid or hidden, but not inline; only pre and textarea keep
their whitespace (white-space: pre), where that whitespace is not that of an
empty element; and no element with children has ::before or ::after content.
"""
import re
import sys

# Elements whose boxes are block-level in the browser's own style sheet
# (an option is no box at all, but its text is its label, trimmed).
BLOCK = frozenset('''
    html body address article aside blockquote details dialog dd div dl dt fieldset figcaption figure footer form
    h1 h2 h3 h4 h5 h6 header hr legend li main nav ol p pre section summary ul option optgroup
'''.split())
# Elements that are never shown, and so never stand between two pieces of
# inline content.
UNSHOWN = frozenset({'head', 'title', 'meta', 'link', 'base', 'script', 'style', 'datalist'})
# Elements whose whitespace inside never shows; text in them (which the
# browser would move elsewhere, or not show) is refused, and so is text
# outside the html element.
WHITESPACE_ONLY = frozenset({None, 'html', 'head', 'select', 'datalist', 'optgroup'})
# Elements without an end tag.
VOID = frozenset('area base br col embed hr img input link meta source track wbr'.split())
# Elements whose contents stay as written, up to their end tag.
VERBATIM = frozenset({'pre', 'textarea', 'script', 'style', 'title', 'noscript'})
# What this does not read.
REFUSED = frozenset('svg math xmp iframe noembed noframes plaintext template table'.split())

SPACE = ' \t\n\r\f'
WHITESPACE = re.compile(f'[{SPACE}]+')
NAME = r'[A-Za-z][A-Za-z0-9-]*'
ATTRIBUTE = (f'([^{SPACE}"\'<>/=]+)'
             f'(?:[{SPACE}]*=[{SPACE}]*("[^"]*"|\'[^\']*\'|[^{SPACE}"\'=<>`]+))?')
START_TAG = re.compile(f'<({NAME})((?:[{SPACE}]+{ATTRIBUTE})*)[{SPACE}]*(?P<slash>/?)>')
END_TAG = re.compile(f'</({NAME})>')
DOCTYPE = re.compile(f'<!DOCTYPE[{SPACE}]+html[{SPACE}]*>', re.IGNORECASE)


class Refused(Exception):
    def __init__(self, source, at, what):
        super().__init__(f'line {source.count(chr(10), 0, at) + 1}: {what}')


class Element:
    def __init__(self, name, tag, at):
        self.name = name
        self.tag = tag      # the start tag, written anew
        self.at = at        # where it starts in the source
        self.children = []  # Elements and texts (str); a verbatim element's contents as a 1-tuple
        self.end = ''       # the end tag as written, if any


def parse(source):
    """The document as a tree of Elements under a root without a tag."""
    root = Element(None, '', 0)
    open_elements = [root]
    at = 0
    while at < len(source):
        parent = open_elements[-1]
        if source[at] != '<':
            end = source.find('<', at)
            end = len(source) if end < 0 else end
            parent.children.append(source[at:end])
            at = end
        elif source.startswith('<!--', at):
            end = source.find('-->', at + 4)
            if end < 0:
                raise Refused(source, at, 'a comment that does not end')
            if source.startswith('<!--[', at):
                raise Refused(source, at, 'a conditional comment')
            at = end + 3
        elif doctype := DOCTYPE.match(source, at):
            if parent is not root or any(not isinstance(c, str) or c.strip(SPACE) for c in root.children):
                raise Refused(source, at, 'a DOCTYPE after the document has begun')
            root.children.append(('<!DOCTYPE html>',))
            at = doctype.end()
        elif end_tag := END_TAG.match(source, at):
            name = end_tag.group(1).lower()
            # An option's end tag may be left out before another option or
            # the end of its list.
            if parent.name == 'option' and name in ('select', 'datalist', 'optgroup'):
                open_elements.pop()
                parent = open_elements[-1]
            if parent.name != name:
                raise Refused(source, at, f'</{name}> where <{parent.name}> is open' if parent.name else
                              f'</{name}> with no element open')
            parent.end = end_tag.group(0)
            open_elements.pop()
            at = end_tag.end()
        elif start_tag := START_TAG.match(source, at):
            name = start_tag.group(1).lower()
            if name in REFUSED:
                raise Refused(source, at, f'a <{name}> element, which this does not read')
            if start_tag['slash'] and name not in VOID:
                raise Refused(source, at, f'a <{name}/>, which a browser reads as a start tag only')
            if parent.name == 'p' and name in BLOCK:
                raise Refused(source, at, f'a <{name}> that would end the open <p>')
            if parent.name == 'option' and name in ('option', 'optgroup'):
                open_elements.pop()
                parent = open_elements[-1]
            attributes = ''.join(f' {m.group(1)}' + (f'={m.group(2)}' if m.group(2) is not None else '')
                                 for m in re.finditer(ATTRIBUTE, start_tag.group(2)))
            element = Element(name, f'<{start_tag.group(1)}{attributes}{start_tag["slash"]}>', at)
            parent.children.append(element)
            at = start_tag.end()
            if name in VERBATIM:
                closing = re.compile(f'</{name}[{SPACE}]*>', re.IGNORECASE).search(source, at)
                if not closing:
                    raise Refused(source, element.at, f'a <{name}> without its end tag')
                contents = source[at:closing.start()]
                if name == 'pre' and re.search(f'<pre[{SPACE}/>]', contents, re.IGNORECASE):
                    raise Refused(source, at, 'a <pre> inside a <pre>')
                if name == 'script' and re.search(r'<!--|<script', contents, re.IGNORECASE):
                    raise Refused(source, at, 'a script holding "<!--" or "<script"')
                element.children.append((contents,))
                element.end = closing.group(0)
                at = closing.end()
            elif name not in VOID:
                open_elements.append(element)
        else:
            raise Refused(source, at, f'markup that this does not read: {source[at:at + 20]!r}')
    while open_elements[-1].name == 'option':
        open_elements.pop()
    if len(open_elements) > 1:
        raise Refused(source, open_elements[-1].at, f'a <{open_elements[-1].name}> that does not end')
    return root


def write(element, source, out):
    """Appends the element, its children and its end tag to out."""
    out.append(element.tag)
    # Inline content: text that shows, and elements that are neither blocks
    # nor unshown (a verbatim element's contents count as one).
    inline = sum(1 for c in element.children
                 if (isinstance(c, str) and c.strip(SPACE)) or
                 (isinstance(c, Element) and c.name not in BLOCK and c.name not in UNSHOWN))
    trim = element.name in WHITESPACE_ONLY or (element.name in BLOCK and inline <= 1)
    for child in element.children:
        if isinstance(child, Element):
            write(child, source, out)
        elif isinstance(child, tuple):
            out.append(child[0])
        else:
            if element.name in WHITESPACE_ONLY and child.strip(SPACE):
                raise Refused(source, source.find(child, element.at),
                              f'text in a <{element.name}>' if element.name else 'text outside <html>')
            text = WHITESPACE.sub(' ', child)
            out.append(text.strip(' ') if trim else text)
    out.append(element.end)


def minify(source):
    """The page's HTML without what cannot show; raises Refused."""
    out = []
    write(parse(source), source, out)
    return ''.join(out)


def main(input_file, output_file):
    with open(input_file, encoding='utf-8') as f:
        source = f.read()
    try:
        html = minify(source)
    except Refused as e:
        sys.exit(f'{input_file}: {e}')
    with open(output_file, 'w', encoding='utf-8') as f:
        f.write(html)


if __name__ == '__main__':
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(*sys.argv[1:])
