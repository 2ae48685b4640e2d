"""Writes a header of stub classes for the WebView2 interfaces the stand-in implements, read
from the SDK's own WebView2.h: every method of the interface and of its bases (IUnknown aside)
reports that it was called without being implemented and returns E_NOTIMPL. The stand-in's
objects derive from these and override what they implement.

usage: make_stubs.py WebView2.h OUTPUT Interface..."""

import re
import sys

INTERFACE = re.compile(
    r'MIDL_INTERFACE\("[^"]+"\)\s*(\w+)\s*:\s*public\s+(\w+)\s*\{\s*public:(.*?)\n\s*\};',
    re.S)
METHOD = re.compile(r'virtual\s+(?:/\*.*?\*/\s*)?(\w+)\s+STDMETHODCALLTYPE\s+(\w+)\s*\((.*?)\)'
                    r'\s*=\s*0\s*;', re.S)
COMMENT = re.compile(r'/\*.*?\*/', re.S)


def parameters(text):
    text = COMMENT.sub(' ', text).strip()
    if text in ('', 'void'):
        return []
    types = []
    for parameter in text.split(','):
        parameter = ' '.join(parameter.split())
        # The last word is the parameter's name; the rest is its type.
        name = re.search(r'(\w+)\s*$', parameter)
        types.append(parameter[:name.start()].strip())
    return types


def main():
    header, output, wanted = sys.argv[1], sys.argv[2], sys.argv[3:]
    source = open(header, encoding='utf-8', errors='replace').read()
    interfaces = {}
    for match in INTERFACE.finditer(source):
        name, base, body = match.groups()
        if name not in interfaces:
            interfaces[name] = (base, METHOD.findall(body))

    lines = ['// Made by make_stubs.py from the SDK\'s WebView2.h; do not edit.', '#pragma once',
             '#include "webview2_standin/standin_rules.hpp"', '']
    for name in wanted:
        chain = []
        current = name
        while current in interfaces:
            chain.append(current)
            current = interfaces[current][0]
        if not chain:
            sys.exit(f'make_stubs.py: {name} is not in {header}')
        lines.append(f'class {name}Stub : public {name} {{')
        lines.append('public:')
        for interface in reversed(chain):
            for result, method, params in interfaces[interface][1]:
                types = ', '.join(parameters(params))
                lines.append(f'    {result} STDMETHODCALLTYPE {method}({types}) override {{')
                lines.append(f'        return standin::unimplemented("{interface}::{method}");')
                lines.append('    }')
        lines.append('};')
        lines.append('')
    with open(output, 'w', encoding='utf-8') as out:
        out.write('\n'.join(lines))


if __name__ == '__main__':
    main()
