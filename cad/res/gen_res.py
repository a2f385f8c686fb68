#!/usr/bin/python3
"""Compiles the resource data of cad/res/data into C++ tables.

Usage: gen_res.py <data folder> <output .cpp>
       gen_res.py --ids <data folder> <step_list.h> <output folder>

The second form writes command_ids.h (the command ids by their symbols) and
command_traits_data.h (one traits row per command) for cad/res/ids.

Every text is emitted twice, as UTF-8 (for Qt) and as CP932 bytes (for the model and the
engine).  The data are checked on the way: an id defined twice with different meanings, a
text that CP932 cannot hold, a menu item or button naming an unknown command, or a command
naming an unknown prompt stops the build with a message.
"""
import os
import re
import sys


class DataError(Exception):
    pass


def unescape(text):
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == '\\' and i + 1 < len(text):
            n = text[i + 1]
            out.append({'n': '\n', 't': '\t', 'r': '\r', '\\': '\\', '"': '"'}.get(n, '\\' + n))
            i += 2
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def c_bytes(data):
    """A C++ string literal holding exactly these bytes (octal escapes never run on)."""
    parts = []
    for b in data:
        ch = chr(b)
        if ch == '"' or ch == '\\':
            parts.append('\\' + ch)
        elif 32 <= b < 127 and ch != '?':
            parts.append(ch)
        else:
            parts.append('\\%03o' % b)
    return '"' + ''.join(parts) + '"'


def texts(text, where):
    try:
        cp = text.encode('cp932')
    except UnicodeEncodeError as e:
        raise DataError(f'{where}: text cannot be written in CP932: {text!r} ({e})')
    return c_bytes(text.encode('utf-8')), c_bytes(cp), len(text.encode('utf-8')), len(cp)


def sv(text, where):
    u, c, lu, lc = texts(text, where)
    return f'std::string_view({u}, {lu})', f'std::string_view({c}, {lc})'


def data_lines(path):
    with open(path, encoding='utf-8') as f:
        for no, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if not line.strip() or line.lstrip().startswith('#'):
                continue
            yield no, line


COMMAND_FIELDS = 22
SYMBOL_RE = re.compile(r'^([A-Z][A-Z0-9]*(?:_[A-Z0-9]+)*)(?:\+(\d+))?$')
STEP_RE = re.compile(r'^X\((\w+)\)')
FLAG_LETTERS = {'O': 1, 'D': 2, 'S': 4, 'A': 8}
STEP_USED = 0x80
FILTERS = {'*': 'Any', '+': 'On', '_': 'Off'}
ANGLE_RULES = {'fold': 'Fold', 'fold-free-text': 'FoldFreeText', 'limit': 'Limit',
               'limit90': 'Limit90', 'limit90-inside': 'Limit90Inside', 'free': 'Free', 'free-first-mode': 'FreeFirstMode'}
ANGLE_TARGETS = {'own': 'Own', 'line': 'LineDirection', 'move': 'MoveDirection',
                 'stretch': 'StretchDirection', 'text': 'TextDirection',
                 'leader': 'LeaderDirection', 'slant': 'DimensionSlant'}
UNDO_ROUTES = {'0': 'Step', 'alt': 'AltReset', 'linesymbol': 'LineSymbol'}
SPECIALS = {'finish-at-end': 1, 'external-transform': 2, 'hyperlink': 4, 'area-envelope': 8}


def read_step_names(path):
    """The routine names of the X-macro list in ids/step_list.h."""
    names = []
    with open(path, encoding='utf-8') as f:
        for line in f:
            m = STEP_RE.match(line.strip())
            if m:
                names.append(m.group(1))
    if len(set(names)) != len(names):
        raise DataError(f'{path}: a step routine is listed twice')
    return names


def entry_flags(text, allowed, where, what):
    """'.' (an entry without flags) or flag letters: the byte with STEP_USED set."""
    if text == '.':
        return STEP_USED
    flags = STEP_USED
    for ch in text:
        if ch not in allowed:
            raise DataError(f'{where}: {what}: unknown flag {ch!r} in {text!r}')
        flags |= FLAG_LETTERS[ch]
    return flags


def read_traits(f, where, steps):
    """The trait columns of a command row (fields 10-22); None when it has none."""
    symbol, step, point, drag, area, imm, unf, fin, undo, angle, fence, stretch, special = f[9:22]
    t = dict(step='None', point=0, area=0, immediate=0, unfiltered=0, drag=0, dragRead=0,
             commonRow=False, finish=[], undo='None', undoStep='None', angle='None',
             angleTarget='Own', fence=0, fenceRead=False, stretch=0xff, stretchRead=False,
             special=0)
    if all(x == '-' for x in f[10:22]):
        return None
    if step != '-':
        if step not in steps:
            raise DataError(f'{where}: unknown step routine {step!r}')
        t['step'] = step
    uses = [point, drag, area, imm, unf, fin, fence, stretch]
    if step == '-' and any(x != '-' for x in uses):
        raise DataError(f'{where}: an entry without a step routine')
    if point != '-':
        t['point'] = entry_flags(point, 'OD', where, 'point')
    if area != '-':
        t['area'] = entry_flags(area, 'OD', where, 'area')
    if imm != '-':
        t['immediate'] = entry_flags(imm, 'ODSA', where, 'immediate')
    if unf != '-':
        t['unfiltered'] = entry_flags(unf, '', where, 'unfiltered')
    if drag != '-':
        for item in drag.split(','):
            m = re.match(r'^(\d+)(O?)$', item)
            if not m or not 0 < int(m.group(1)) < 64:
                raise DataError(f'{where}: bad drag mode {item!r}')
            bit = 1 << int(m.group(1))
            if t['drag'] & bit:
                raise DataError(f'{where}: drag mode {m.group(1)} twice')
            t['drag'] |= bit
            if m.group(2):
                t['dragRead'] |= bit
    if fin != '-':
        items = fin.split(',')
        common = [it.startswith('0:') for it in items]
        if any(common) and not all(common):
            raise DataError(f'{where}: selection-end entries in two rows')
        t['commonRow'] = all(common)
        for it in items:
            m = re.match(r'^(?:0:)?([*+_])(-?\d+)([OD]*)$', it)
            if not m or int(m.group(2)) not in (1, -10):
                raise DataError(f'{where}: bad selection-end entry {it!r}')
            flags = 0
            for ch in m.group(3):
                flags |= FLAG_LETTERS[ch]
            t['finish'].append((FILTERS[m.group(1)], int(m.group(2)), flags))
        conds = [x[0] for x in t['finish']]
        if len(conds) > 2 or len(set(conds)) != len(conds) or ('Any' in conds and len(conds) > 1):
            raise DataError(f'{where}: overlapping selection-end entries {fin!r}')
    if undo != '-':
        route, _, other = undo.partition('=')
        if route not in UNDO_ROUTES or (other and other not in steps):
            raise DataError(f'{where}: bad undo routing {undo!r}')
        t['undo'] = UNDO_ROUTES[route]
        t['undoStep'] = other or t['step']
        if t['undo'] != 'LineSymbol' and t['undoStep'] == 'None':
            raise DataError(f'{where}: undo routing without a step routine')
    if angle != '-':
        rule, _, target = angle.partition('/')
        if rule not in ANGLE_RULES or target not in ANGLE_TARGETS:
            raise DataError(f'{where}: bad angle drag {angle!r}')
        t['angle'] = ANGLE_RULES[rule]
        t['angleTarget'] = ANGLE_TARGETS[target]
    if fence != '-':
        m = re.match(r'^([1-9])(O?)$', fence)
        if not m:
            raise DataError(f'{where}: bad fence rule {fence!r}')
        t['fence'] = int(m.group(1))
        t['fenceRead'] = bool(m.group(2))
        if not t['point']:
            raise DataError(f'{where}: a fence rule needs a point entry')
    if stretch != '-':
        m = re.match(r'^([0-9])(O?)$', stretch)
        if not m:
            raise DataError(f'{where}: bad stretch stage {stretch!r}')
        t['stretch'] = int(m.group(1))
        t['stretchRead'] = bool(m.group(2))
    if special != '-':
        for word in special.split(','):
            if word not in SPECIALS:
                raise DataError(f'{where}: unknown special {word!r}')
            t['special'] |= SPECIALS[word]
    return t


def read_commands(path, steps):
    cmds = {}
    for no, line in data_lines(path):
        f = line.split('\t')
        where = f'{os.path.basename(path)}:{no}'
        if len(f) != COMMAND_FIELDS:
            raise DataError(f'{where}: expected {COMMAND_FIELDS} fields, found {len(f)}')
        cid = int(f[0])
        symbol = None
        if f[9] != '-':
            m = SYMBOL_RE.match(f[9])
            if not m:
                raise DataError(f'{where}: malformed symbol {f[9]!r} (A_Z0_9 words, optionally +index)')
            symbol = (m.group(1), None if m.group(2) is None else int(m.group(2)))
        rec = dict(id=cid, name=unescape(f[1]), menu='' if f[2] == '-' else unescape(f[2]),
                   string=unescape(f[3]), family=int(f[4]), strip=int(f[5]), prompt=int(f[6]),
                   handler='' if f[7] == '-' else f[7],
                   invented=[] if f[8] == '-' else f[8].split(','), symbol=symbol,
                   traits=read_traits(f, where, steps), where=where)
        if cid in cmds:
            old = dict(cmds[cid], where=where)
            if old != rec:
                raise DataError(f'{where}: command {cid} defined twice ({cmds[cid]["where"]})')
        if rec['traits'] and not symbol:
            raise DataError(f'{where}: command {cid} has traits but no symbol')
        cmds[cid] = rec
    return cmds


def command_symbols(cmds):
    """The named constants: (name, value, where), ranges as _FIRST, _LAST and _COUNT."""
    out = []
    ranges = {}
    for cid in sorted(cmds):
        c = cmds[cid]
        if not c['symbol']:
            continue
        name, index = c['symbol']
        if index is None:
            out.append((name, cid, c['where'], (cid, 0)))
        else:
            ranges.setdefault(name, []).append((index, cid, c['where']))
    for name, members in ranges.items():
        members.sort()
        first = members[0][1]
        for k, (index, cid, where) in enumerate(members):
            if index != k or cid != first + k:
                raise DataError(f'{where}: range {name} is not numbered 0.. over consecutive ids')
        out.append((name + '_FIRST', first, members[0][2], (first, 0)))
        out.append((name + '_LAST', members[-1][1], members[-1][2], (first, 1)))
        out.append((name + '_COUNT', len(members), members[0][2], (first, 2)))
    seen = {}
    for name, value, where, _ in out:
        if name in seen:
            raise DataError(f'{where}: symbol ID_{name} defined twice ({seen[name]})')
        seen[name] = where
    return [x[:3] for x in sorted(out, key=lambda x: x[3])]


def write_if_changed(out, text):
    old = None
    if os.path.exists(out):
        with open(out, encoding='utf-8') as f:
            old = f.read()
    if old != text:
        with open(out, 'w', encoding='utf-8') as f:
            f.write(text)


def generate_ids(data, steps_header, out_dir):
    """command_ids.h (the named ids) and command_traits_data.h (the traits rows)."""
    steps = read_step_names(steps_header)
    cmds = read_commands(os.path.join(data, 'commands.tsv'), steps)
    w = ['#pragma once',
         '// Generated by cad/res/gen_res.py from cad/res/data/commands.tsv.  Do not edit.',
         '// The command ids by name; a numbered range has _FIRST, _LAST and _COUNT.',
         '',
         'namespace tv {', '']
    for name, value, _ in command_symbols(cmds):
        w.append(f'inline constexpr int ID_{name} = {value};')
    w += ['', '}  // namespace tv', '']
    write_if_changed(os.path.join(out_dir, 'command_ids.h'), '\n'.join(w))

    w = ['#pragma once',
         '// Generated by cad/res/gen_res.py from cad/res/data/commands.tsv.  Do not edit.',
         '// Included by cad/res/ids/command_traits.h only.',
         '',
         'namespace tv::detail {', '',
         'inline constexpr CommandTraits kCommandTraits[] = {']
    for cid in sorted(cmds):
        c = cmds[cid]
        t = c['traits']
        if not t:
            continue
        fin = list(t['finish']) + [('Any', 0, 0)] * (2 - len(t['finish']))
        fins = ', '.join(f'{{FilterCond::{a}, {b}, {d}}}' for a, b, d in fin)
        w.append(f'    {{{cid}, {c["family"]}, {c["strip"]}, StepId::{t["step"]}, {t["point"]}, {t["area"]}, '
                 f'{t["immediate"]}, {t["unfiltered"]}, {t["drag"]:#x}ull, {t["dragRead"]:#x}ull, '
                 f'{str(t["commonRow"]).lower()}, {len(t["finish"])}, {{{fins}}}, UndoRoute::{t["undo"]}, '
                 f'StepId::{t["undoStep"]}, AngleDragRule::{t["angle"]}, DragAngleTarget::{t["angleTarget"]}, '
                 f'{t["fence"]}, {str(t["fenceRead"]).lower()}, {t["stretch"]}, '
                 f'{str(t["stretchRead"]).lower()}, {t["special"]}}},')
    w += ['};', '', '}  // namespace tv::detail', '']
    write_if_changed(os.path.join(out_dir, 'command_traits_data.h'), '\n'.join(w))


def read_strings(path):
    strs = {}
    for no, line in data_lines(path):
        f = line.split('\t')
        where = f'{os.path.basename(path)}:{no}'
        if len(f) != 3 or f[2] not in ('given', 'invented'):
            raise DataError(f'{where}: expected id, text and given|invented')
        sid = int(f[0])
        if sid in strs and strs[sid][0] != unescape(f[1]):
            raise DataError(f'{where}: string {sid} defined twice with different texts')
        strs[sid] = (unescape(f[1]), f[2] == 'invented', where)
    return strs


ITEM_RE = re.compile(r'^ITEM (\d+)(?: "((?:[^"\\]|\\.)*)")?$')
POPUP_RE = re.compile(r'^POPUP "((?:[^"\\]|\\.)*)"$')
MENU_RE = re.compile(r'^MENU (\d+)(?: (.+))?$')


def read_menus(path, cmds):
    menus = []
    seen = {}
    cur = None
    stack = None
    for no, line in data_lines(path):
        where = f'{os.path.basename(path)}:{no}'
        body = line.lstrip(' ')
        indent = len(line) - len(body)
        if indent % 2:
            raise DataError(f'{where}: odd indentation')
        depth = indent // 2
        m = MENU_RE.match(body)
        if m and depth == 0:
            mid = int(m.group(1))
            if mid in seen:
                raise DataError(f'{where}: menu {mid} defined twice ({seen[mid]})')
            seen[mid] = where
            cur = dict(id=mid, name=(m.group(2) or '').strip(), items=[])
            stack = [cur['items']]
            menus.append(cur)
            continue
        if cur is None or depth < 1 or depth > len(stack):
            raise DataError(f'{where}: item outside a menu or nested too deep')
        del stack[depth:]
        parent = stack[depth - 1]
        if body == 'SEPARATOR':
            parent.append(dict(kind='sep', id=0, text=''))
            continue
        m = POPUP_RE.match(body)
        if m:
            node = dict(kind='popup', id=0, text=unescape(m.group(1)), items=[])
            parent.append(node)
            stack.append(node['items'])
            continue
        m = ITEM_RE.match(body)
        if not m:
            raise DataError(f'{where}: cannot read {body!r}')
        iid = int(m.group(1))
        if m.group(2) is not None:
            text = unescape(m.group(2))
        else:
            if iid not in cmds:
                raise DataError(f'{where}: item {iid} has no text and names no command')
            text = cmds[iid]['name']
        if iid >= 32768 and iid not in cmds:
            raise DataError(f'{where}: item {iid} names no command')
        parent.append(dict(kind='item', id=iid, text=text))
    return menus


def read_accels(path, cmds):
    out = []
    seen = {}
    mods = {'Ctrl': 1, 'Shift': 2, 'Alt': 4}
    for no, line in data_lines(path):
        where = f'{os.path.basename(path)}:{no}'
        f = line.split('\t')
        if len(f) != 5:
            raise DataError(f'{where}: expected 5 fields')
        table, key, mod, cmd = int(f[0]), f[1], f[2], int(f[3])
        m = 0
        if mod != '-':
            for part in mod.split('+'):
                if part not in mods:
                    raise DataError(f'{where}: unknown modifier {part}')
                m |= mods[part]
        k = (table, key, m)
        if k in seen and seen[k] != cmd:
            raise DataError(f'{where}: key {key} of table {table} bound twice')
        seen[k] = cmd
        if cmd >= 32768 and cmd not in cmds:
            raise DataError(f'{where}: accelerator names unknown command {cmd}')
        out.append((table, key, m, cmd))
    return out


def read_toolbars(path, cmds):
    bars = []
    for no, line in data_lines(path):
        where = f'{os.path.basename(path)}:{no}'
        body = line.strip()
        m = re.match(r'^TOOLBAR (\d+) (\d+) "([^"]*)"$', body)
        if m:
            bars.append(dict(res=int(m.group(1)), bar=int(m.group(2)), text=m.group(3), buttons=[]))
            continue
        if not bars:
            raise DataError(f'{where}: button outside a tool bar')
        if body == 'SEPARATOR':
            bars[-1]['buttons'].append(0)
            continue
        m = re.match(r'^BUTTON (\d+)$', body)
        if not m or int(m.group(1)) not in cmds:
            raise DataError(f'{where}: bad button {body!r}')
        bars[-1]['buttons'].append(int(m.group(1)))
    return bars


KINDS = ['button', 'check', 'radio', 'combo', 'droplist', 'edit', 'spin', 'static']


def read_strips(path):
    strips = []
    seen = {}
    for no, line in data_lines(path):
        where = f'{os.path.basename(path)}:{no}'
        body = line.strip()
        m = re.match(r'^STRIP (\d+)$', body)
        if m:
            sid = int(m.group(1))
            if sid in seen:
                raise DataError(f'{where}: strip {sid} defined twice ({seen[sid]})')
            seen[sid] = where
            strips.append(dict(id=sid, controls=[]))
            continue
        m = re.match(r'^CONTROL (\w+) (\d+) "((?:[^"\\]|\\.)*)" (-?\d+) (-?\d+) (\d+) (\d+)$', body)
        if not m or not strips or m.group(1) not in KINDS:
            raise DataError(f'{where}: cannot read {body!r}')
        ctl = dict(kind=m.group(1), id=int(m.group(2)), text=unescape(m.group(3)),
                   rect=tuple(int(m.group(i)) for i in range(4, 8)))
        if any(c['id'] == ctl['id'] for c in strips[-1]['controls']):
            raise DataError(f'{where}: control {ctl["id"]} twice in strip {strips[-1]["id"]}')
        strips[-1]['controls'].append(ctl)
    return strips


def owner_of(handler):
    cls = handler.split('::')[0]
    return {'CDrawView': 'View', 'CDrawDoc': 'Document', 'CMainFrame': 'Frame',
            'CDrawApp': 'Application'}.get(cls, 'None')


def generate(data, out):
    steps = read_step_names(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'ids', 'step_list.h'))
    cmds = read_commands(os.path.join(data, 'commands.tsv'), steps)
    strs = read_strings(os.path.join(data, 'strings.tsv'))
    menus = read_menus(os.path.join(data, 'menus.txt'), cmds)
    accels = read_accels(os.path.join(data, 'accelerators.tsv'), cmds)
    bars = read_toolbars(os.path.join(data, 'toolbars.txt'), cmds)
    strips = read_strips(os.path.join(data, 'strips.txt'))

    # One string table: prompts and messages, then the commands' own strings.
    table = {}
    for sid, (text, inv, where) in strs.items():
        table[sid] = (text, where)
    for cid, c in cmds.items():
        if cid in table and table[cid][0] != c['string']:
            raise DataError(f'{c["where"]}: string {cid} also defined at {table[cid][1]}')
        table[cid] = (c['string'], c['where'])
    for cid, c in cmds.items():
        if c['prompt'] and c['prompt'] not in table:
            raise DataError(f'{c["where"]}: prompt {c["prompt"]} of command {cid} is not in the string table')
    strip_ids = {s['id'] for s in strips}
    for cid, c in cmds.items():
        if c['strip'] and c['strip'] not in strip_ids:
            raise DataError(f'{c["where"]}: strip {c["strip"]} of command {cid} is not defined')

    w = []
    w.append('// Generated by cad/res/gen_res.py from cad/res/data.  Do not edit.')
    w.append('#include "cad/res/res_tables.h"')
    w.append('namespace tv::res::detail {')
    w.append('using std::string_view;')
    # constexpr, not plain const: the tables are then data in the object file, checked and
    # laid out by the compiler, instead of being filled in by code run at start-up (which
    # also makes GCC compile this file for a minute and more).

    w.append('constexpr StringEntry kStrings[] = {')
    for sid in sorted(table):
        u, c = sv(table[sid][0], table[sid][1])
        w.append(f'  {{{sid}u, {u}, {c}}},')
    w.append('};')
    w.append(f'constexpr std::size_t kStringCount = {len(table)};')

    w.append('constexpr CommandInfo kCommands[] = {')
    for cid in sorted(cmds):
        c = cmds[cid]
        nu, nc = sv(c['name'], c['where'])
        mu, mc = sv(c['menu'], c['where'])
        flags = 0
        for i, f in enumerate(('name', 'menu', 'string')):
            if f in c['invented']:
                flags |= 1 << i
        w.append(f'  {{{cid}u, {nu}, {nc}, {mu}, {mc}, {c["family"]}u, {c["strip"]}u, {c["prompt"]}u, '
                 f'string_view("{c["handler"]}"), CommandOwner::{owner_of(c["handler"])}, {flags}u}},')
    w.append('};')
    w.append(f'constexpr std::size_t kCommandCount = {len(cmds)};')

    # Menus: every sibling list is contiguous in kMenuItems; a pop-up points at its children.
    nodes = []

    def place(items):
        first = len(nodes)
        for it in items:
            nodes.append(it)
        for k, it in enumerate(items):
            if it['kind'] == 'popup':
                it['_first'] = place(it['items'])
        return first

    menu_rows = []
    for m in menus:
        first = place(m['items'])
        menu_rows.append((m['id'], m['name'], first, len(m['items'])))
    w.append('constexpr MenuItem kMenuItems[] = {')
    for n in nodes:
        u, c = sv(n['text'], 'menus.txt')
        kind = {'item': 'Item', 'popup': 'Popup', 'sep': 'Separator'}[n['kind']]
        first = n.get('_first', 0)
        count = len(n['items']) if n['kind'] == 'popup' else 0
        w.append(f'  {{MenuItemKind::{kind}, {n["id"]}u, {u}, {c}, {first}u, {count}u}},')
    if not nodes:
        w.append('  {}')
    w.append('};')
    w.append('constexpr MenuRow kMenus[] = {')
    for mid, name, first, count in sorted(menu_rows):
        u, _ = sv(name, 'menus.txt')
        w.append(f'  {{{mid}u, {u}, {first}u, {count}u}},')
    w.append('};')
    w.append(f'constexpr std::size_t kMenuCount = {len(menu_rows)};')

    w.append('constexpr Accelerator kAccelerators[] = {')
    for table_id, key, mods, cmd in accels:
        w.append(f'  {{{table_id}u, string_view("{key}"), {mods}u, {cmd}u}},')
    w.append('};')
    w.append(f'constexpr std::size_t kAcceleratorCount = {len(accels)};')

    buttons = []
    bar_rows = []
    for b in bars:
        bar_rows.append((b['res'], b['bar'], b['text'], len(buttons), len(b['buttons'])))
        buttons.extend(b['buttons'])
    w.append('constexpr unsigned kToolBarButtons[] = {' + ', '.join(f'{x}u' for x in buttons) + '};')
    w.append('constexpr ToolBarRow kToolBars[] = {')
    for res, bar, text, first, count in bar_rows:
        u, c = sv(text, 'toolbars.txt')
        w.append(f'  {{{res}u, {bar}u, {u}, {c}, {first}u, {count}u}},')
    w.append('};')
    w.append(f'constexpr std::size_t kToolBarCount = {len(bar_rows)};')

    ctl_rows = []
    strip_rows = []
    for s in sorted(strips, key=lambda s: s['id']):
        strip_rows.append((s['id'], len(ctl_rows), len(s['controls'])))
        ctl_rows.extend(s['controls'])
    w.append('constexpr StripControl kStripControls[] = {')
    for c in ctl_rows:
        u, cp = sv(c['text'], 'strips.txt')
        x, y, cw, ch = c['rect']
        w.append(f'  {{ControlKind::{c["kind"].capitalize()}, {c["id"]}u, {u}, {cp}, {x}, {y}, {cw}, {ch}}},')
    w.append('};')
    w.append('constexpr StripRow kStrips[] = {')
    for sid, first, count in strip_rows:
        w.append(f'  {{{sid}u, {first}u, {count}u}},')
    w.append('};')
    w.append(f'constexpr std::size_t kStripCount = {len(strip_rows)};')
    w.append('}  // namespace tv::res::detail')

    write_if_changed(out, '\n'.join(w) + '\n')


def main():
    args = sys.argv[1:]
    if len(args) == 4 and args[0] == '--ids':
        job = lambda: generate_ids(args[1], args[2], args[3])
    elif len(args) == 2:
        job = lambda: generate(args[0], args[1])
    else:
        print('usage: gen_res.py <data folder> <output .cpp>\n'
              '       gen_res.py --ids <data folder> <step_list.h> <output folder>', file=sys.stderr)
        return 2
    try:
        job()
    except DataError as e:
        print(f'gen_res.py: {e}', file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
