#!/usr/bin/env python3
"""What a generated file shows, read by Python's own parsers, one item a line.

  page_items.py html FILE...  "file" TAB the file's name, then for its items:
                            "cell" TAB text for each table cell, "link" TAB target TAB text for
                            each link (the target percent-decoded, as the browser opens it),
                            "input" TAB name for each form field, "image" TAB source TAB
                            alternative text for each picture (the source percent-decoded)
  page_items.py csv FILE...   "file" TAB the file's name, then "row" followed by TAB field for each field of each record

Texts keep their characters; backslash, tab, CR and LF in them are written as \\\\, \\t, \\r, \\n.
Bytes that are not UTF-8 pass through as they are."""

import csv
import sys
import urllib.parse
from html.parser import HTMLParser


def escaped(text):
    return (text.replace("\\", "\\\\").replace("\t", "\\t").replace("\r", "\\r")
            .replace("\n", "\\n"))


def emit(*parts):
    line = "\t".join(escaped(part) for part in parts) + "\n"
    sys.stdout.buffer.write(line.encode("utf-8", "surrogateescape"))


class PageItems(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.cell = None
        self.link = None

    def handle_starttag(self, tag, attrs):
        if tag == "td":
            self.cell = ""
        elif tag == "a":
            self.link = (dict(attrs).get("href") or "", "")
        elif tag == "input":
            emit("input", dict(attrs).get("name") or "")
        elif tag == "img":
            emit("image", urllib.parse.unquote(dict(attrs).get("src") or "",
                                               errors="surrogateescape"),
                 dict(attrs).get("alt") or "")

    def handle_endtag(self, tag):
        if tag == "td" and self.cell is not None:
            emit("cell", self.cell)
            self.cell = None
        elif tag == "a" and self.link is not None:
            emit("link", urllib.parse.unquote(self.link[0], errors="surrogateescape"),
                 self.link[1])
            self.link = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data
        if self.link is not None:
            self.link = (self.link[0], self.link[1] + data)


def main():
    mode = sys.argv[1]
    for path in sys.argv[2:]:
        emit("file", path)
        with open(path, encoding="utf-8", errors="surrogateescape", newline="") as file:
            if mode == "html":
                parser = PageItems()
                parser.feed(file.read())
                parser.close()
            else:
                for record in csv.reader(file):
                    emit("row", *record)


main()
