#!/usr/bin/python3
"""Checks of gen_res.py: the command symbols and traits it accepts and refuses.

Run by CTest as test_res_gen with the source root as the only argument.
"""
import os
import sys
import tempfile
import unittest

ROOT = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..', '..')
sys.path.insert(0, os.path.join(ROOT, 'cad', 'res'))
import gen_res  # noqa: E402

DATA = os.path.join(ROOT, 'cad', 'res', 'data')
STEPS = os.path.join(ROOT, 'cad', 'res', 'ids', 'step_list.h')


def rows():
    with open(os.path.join(DATA, 'commands.tsv'), encoding='utf-8') as f:
        return f.read().split('\n')


def with_rows(edit):
    """commands.tsv with edit(fields) applied to each data row, in a temporary folder."""
    out = []
    for line in rows():
        if line and not line.startswith('#'):
            f = line.split('\t')
            edit(f)
            line = '\t'.join(f)
        out.append(line)
    d = tempfile.mkdtemp()
    path = os.path.join(d, 'commands.tsv')
    with open(path, 'w', encoding='utf-8') as f:
        f.write('\n'.join(out))
    return path


def symbols_of(path):
    return gen_res.command_symbols(gen_res.read_commands(path, gen_res.read_step_names(STEPS)))


def set_field(cid, index, value):
    def edit(f):
        if f[0] == str(cid):
            f[index] = value
    return edit


class Symbols(unittest.TestCase):
    def test_the_data_compile(self):
        syms = dict((n, v) for n, v, _ in symbols_of(os.path.join(DATA, 'commands.tsv')))
        self.assertEqual(syms['TWO_POINT_LINE'], 32799)
        self.assertEqual(syms['LAYER_FIRST'], 33001)
        self.assertEqual(syms['LAYER_LAST'], 33016)
        self.assertEqual(syms['LAYER_COUNT'], 16)

    def test_duplicate_symbol_is_refused(self):
        path = with_rows(set_field(32800, 9, 'TWO_POINT_LINE'))
        with self.assertRaisesRegex(gen_res.DataError, 'defined twice'):
            symbols_of(path)

    def test_symbol_colliding_with_a_range_constant_is_refused(self):
        path = with_rows(set_field(32800, 9, 'LAYER_FIRST'))
        with self.assertRaisesRegex(gen_res.DataError, 'defined twice'):
            symbols_of(path)

    def test_malformed_symbols_are_refused(self):
        for bad in ('two_point_line', '2POINT', 'LINE__2', 'LINE_', 'ＬＩＮＥ', 'LINE+X', 'LINE-2'):
            path = with_rows(set_field(32800, 9, bad))
            with self.assertRaisesRegex(gen_res.DataError, 'malformed symbol', msg=bad):
                symbols_of(path)

    def test_range_with_a_gap_is_refused(self):
        path = with_rows(set_field(33003, 9, '-'))
        with self.assertRaisesRegex(gen_res.DataError, 'range LAYER'):
            symbols_of(path)

    def test_command_with_traits_needs_a_symbol(self):
        path = with_rows(set_field(32799, 9, '-'))
        with self.assertRaisesRegex(gen_res.DataError, 'has traits but no symbol'):
            symbols_of(path)


class Traits(unittest.TestCase):
    def test_unknown_step_is_refused(self):
        path = with_rows(set_field(32799, 10, 'NoSuchRoutine'))
        with self.assertRaisesRegex(gen_res.DataError, 'unknown step routine'):
            symbols_of(path)

    def test_bad_cells_are_refused(self):
        cases = [(11, 'Q', 'unknown flag'), (12, '14,14', 'drag mode 14 twice'), (12, '99', 'bad drag mode'),
                 (16, '*-10,*1', 'overlapping'), (16, '*5', 'bad selection-end'), (17, 'sometimes', 'bad undo'),
                 (18, 'fold/up', 'bad angle'), (19, 'x', 'bad fence'), (21, 'teleport', 'unknown special')]
        for index, value, message in cases:
            path = with_rows(set_field(32799, index, value))
            with self.assertRaisesRegex(gen_res.DataError, message, msg=value):
                symbols_of(path)


if __name__ == '__main__':
    unittest.main()
