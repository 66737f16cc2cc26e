#!/usr/bin/env python3
"""The page's HTML minifier (src/web/site/minify_html.py): what it drops,
what it keeps as written, what it refuses; and the page itself minified,
read back by Python's HTML parser, holds the same elements, attributes and
text (whitespace aside) in the same order.
Usage: minify_html_test.py SOURCE_DIR"""
import html.parser
import os
import re
import sys

SOURCE = sys.argv[1]
sys.path.insert(0, os.path.join(SOURCE, 'src', 'web', 'site'))
import minify_html  # noqa: E402

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


PAGE = '<!DOCTYPE html>\n<html>\n<head>\n  <title>A  page</title>\n</head>\n<body>\n{}\n</body>\n</html>\n'
MINIFIED = '<!DOCTYPE html><html><head><title>A  page</title></head><body>{}</body></html>'

# (what, body, the minified body)
KEPT = [
    ('indentation between blocks', '<div>\n  <div></div>\n  <p>x</p>\n</div>', '<div><div></div><p>x</p></div>'),
    ('a comment', '<div><!-- gone --></div>', '<div></div>'),
    ('a run in the text', '<p>one\n    two  three</p>', '<p>one two three</p>'),
    ('the edges of a block with one piece of text', '<p>\n  one\n</p>', '<p>one</p>'),
    ('the edges of a block with one inline child', '<div>\n  <span>a</span>\n</div>', '<div><span>a</span></div>'),
    ('the space between inline children', '<div>\n  <span>a</span>\n  <span>b</span>\n</div>',
     '<div> <span>a</span> <span>b</span> </div>'),
    ('the space inside an inline element', '<span> a <b>b</b> </span>', '<span> a <b>b</b> </span>'),
    ('the space before the text after an input', '<label><input type="checkbox"> Mute</label>',
     '<label><input type="checkbox"> Mute</label>'),
    ('a pre as written', '<pre>\n  a\n\n  <b>b</b>  c\n</pre>', '<pre>\n  a\n\n  <b>b</b>  c\n</pre>'),
    ('a textarea as written', '<div><textarea>  a\n  b  </textarea></div>', '<div><textarea>  a\n  b  </textarea></div>'),
    ('a script as written', '<script>\n  if (a < b) x = "</p>  ";\n</script>',
     '<script>\n  if (a < b) x = "</p>  ";\n</script>'),
    ('a style as written', '<style>\n  p > b { color: red; }\n</style>', '<style>\n  p > b { color: red; }\n</style>'),
    ('attribute values as written', '<div title="a  b\n c" data-x=\'"\' hidden></div>',
     '<div title="a  b\n c" data-x=\'"\' hidden></div>'),
    ('the whitespace between attributes', '<div\n   id = "a"\n   class=b></div>', '<div id="a" class=b></div>'),
    ('unshown elements between blocks', '<div>\n  <div></div>\n  <script src="a.js"></script>\n  <span>a</span>\n</div>',
     '<div><div></div><script src="a.js"></script><span>a</span></div>'),
    ('a select and its options', '<p><label>a</label> <select>\n  <option value="1"> one </option>\n  <option>two\n</select></p>',
     '<p><label>a</label> <select><option value="1">one</option><option>two</select></p>'),
    ('a datalist of options without end tags', '<datalist id="d">\n  <option value="a">\n  <option value="b">\n</datalist>',
     '<datalist id="d"><option value="a"><option value="b"></datalist>'),
    ('a character reference', '<p>a &amp;&nbsp; b</p>', '<p>a &amp;&nbsp; b</p>'),
    ('a no-break space, which is no whitespace', '<p>\u00a0a\u00a0</p>', '<p>\u00a0a\u00a0</p>'),
    ('a void element', '<div>\n  <img alt="">\n  <br/>\n</div>', '<div> <img alt=""> <br/> </div>'),
]
for what, body, expected in KEPT:
    try:
        got = minify_html.minify(PAGE.format(body))
    except minify_html.Refused as e:
        got = f'refused: {e}'
    check(got == MINIFIED.format(expected), f'{what}: {got!r}')

# (what, the document, what the refusal says)
REFUSED = [
    ('an unclosed comment', PAGE.format('<p>a</p><!-- a'), 'comment that does not end'),
    ('a conditional comment', PAGE.format('<!--[if IE]><p>a</p><![endif]-->'), 'conditional comment'),
    ('CDATA', PAGE.format('<![CDATA[ a ]]>'), 'does not read'),
    ('a processing instruction', PAGE.format('<?xml version="1.0"?>'), 'does not read'),
    ('a bare "<"', PAGE.format('<p>a < b</p>'), 'does not read'),
    ('an unclosed tag', PAGE.format('<div id="a"'), 'does not read'),
    ('attributes run together', PAGE.format('<div id="a"class="b"></div>'), 'does not read'),
    ('a wrong end tag', PAGE.format('<div><span>a</div>'), '</div> where <span> is open'),
    ('a stray end tag', PAGE.format('</p>'), '</p> where <body> is open'),
    ('an element that does not end', '<!DOCTYPE html><html><body><div>', '<div> that does not end'),
    ('a self-closed div', PAGE.format('<div/>'), 'start tag only'),
    ('a block inside a p', PAGE.format('<p>a<div>b</div></p>'), 'would end the open <p>'),
    ('text in the head', '<!DOCTYPE html><html><head>a</head><body></body></html>', 'text in a <head>'),
    ('text in a select', PAGE.format('<select>a<option>b</select>'), 'text in a <select>'),
    ('text outside the html element', 'a<html><body></body></html>', 'text outside <html>'),
    ('a late DOCTYPE', '<html><!DOCTYPE html><body></body></html>', 'after the document has begun'),
    ('an SVG', PAGE.format('<svg><circle r="1"/></svg>'), '<svg>'),
    ('a table', PAGE.format('<table><tr><td>a</td></tr></table>'), '<table>'),
    ('an unclosed textarea', PAGE.format('<textarea>a'), 'without its end tag'),
    ('a pre in a pre', PAGE.format('<pre>a<pre>b</pre></pre>'), '<pre> inside a <pre>'),
    ('a script with a comment opener', PAGE.format('<script>"<!--"</script>'), '"<!--" or "<script"'),
]
for what, document, says in REFUSED:
    try:
        got = minify_html.minify(document)
        check(False, f'{what}: not refused, gave {got!r}')
    except minify_html.Refused as e:
        check(says in str(e) and str(e).startswith('line '), f'{what}: refused with {e}')


class Reader(html.parser.HTMLParser):
    """The document as a list of start tags, end tags and texts."""
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.items = []

    def handle_starttag(self, tag, attrs):
        self.items.append(('start', tag, attrs))

    def handle_endtag(self, tag):
        self.items.append(('end', tag))

    def handle_data(self, data):
        text = re.sub(r'[ \t\n\r\f]+', ' ', data).strip()
        if text:
            self.items.append(('text', text))


def read(text):
    reader = Reader()
    reader.feed(text)
    reader.close()
    return reader.items


page_file = os.path.join(SOURCE, 'src', 'web', 'page', 'index.html')
with open(page_file, encoding='utf-8') as f:
    page = f.read()
minified = minify_html.minify(page)
check(read(minified) == read(page), 'the page minified holds the same elements, attributes and text')
check(len(minified) < len(page), 'the page minified is smaller')

for failure in failures:
    print(f'FAIL: {failure}')
sys.exit(1 if failures else 0)
