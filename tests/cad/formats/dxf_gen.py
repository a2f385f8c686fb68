#!/usr/bin/python3
"""DXF test files written by ezdxf, and ezdxf's own account of a file.

  dxf_gen.py cases DIR   writes the generated cases into DIR
  dxf_gen.py facts FILE  prints what ezdxf reads from FILE, one fact a line:
                         "layer NAME color C linetype LT", "block NAME n",
                         "count KIND n", "version V", "codepage CP",
                         "hatch SOLID|PATTERN area A" (model space and
                         insertions, file order)
Names are printed as UTF-8.
"""
import sys

import ezdxf
from ezdxf import recover


def common_drawing(version, codepage=None):
    doc = ezdxf.new(version)
    if codepage:
        doc.header['$DWGCODEPAGE'] = codepage
    doc.header['$EXTMIN'] = (0, 0, 0)
    doc.header['$EXTMAX'] = (400, 250, 0)
    doc.linetypes.add('MYDASH', pattern=[4.0, 3.0, -1.0], description='three to one')
    doc.layers.add('WALL', color=1, linetype='CONTINUOUS')
    doc.layers.add('HIDDEN-LINES', color=3, linetype='DASHED')
    doc.layers.add('MINE', color=5, linetype='MYDASH')
    door = doc.blocks.new('DOOR', base_point=(10, 20))
    door.add_line((10, 20), (1.23456789 + 10, 20), dxfattribs={'layer': 'WALL'})
    door.add_arc((10, 20), 5, 0, 90, dxfattribs={'layer': '0'})
    door.add_text('D', dxfattribs={'height': 2.5, 'insert': (12, 22)})
    frame = doc.blocks.new('FRAME')
    frame.add_blockref('DOOR', (0, 0))
    frame.add_circle((0, 0), 1)
    msp = doc.modelspace()
    msp.add_line((0, 0), (400, 0), dxfattribs={'layer': 'WALL'})
    msp.add_circle((200, 125), 50, dxfattribs={'layer': 'HIDDEN-LINES'})
    msp.add_blockref('FRAME', (100, 100), dxfattribs={'layer': 'MINE'})
    return doc


def write_cases(folder):
    for version in ('R12', 'R2000'):
        doc = common_drawing(version)
        tag = version.lower()
        doc.saveas(f'{folder}/{tag}.dxf')
        doc.saveas(f'{folder}/{tag}_bin.dxf', fmt='bin')
    # Japanese names in a CP932 file and in a UTF-8 (2007) file.
    for version, name, cp in (('R12', 'cp932', 'ANSI_932'), ('R2007', 'r2007', None)):
        doc = ezdxf.new(version)
        if cp:
            doc.header['$DWGCODEPAGE'] = cp
            doc.encoding = 'cp932'
        doc.layers.add('壁', color=2)
        doc.layers.add('ｶﾅ層', color=4)
        doc.modelspace().add_text('寸法①', dxfattribs={'layer': '壁', 'height': 3})
        doc.modelspace().add_line((0, 0), (10, 0), dxfattribs={'layer': 'ｶﾅ層'})
        doc.saveas(f'{folder}/{name}.dxf')
    write_exporter_cases(folder)


def write_exporter_cases(folder):
    """Files as other exporters write them by default."""
    # CP932 bytes under the default "ANSI_1252" header, and real 1252.
    for version, name in (('R2000', 'jp_as_1252'), ('R12', 'jp_as_1252_r12')):
        doc = ezdxf.new(version)
        doc.layers.add('_1-A_壁', color=3)
        msp = doc.modelspace()
        msp.add_text('寸法 1200', dxfattribs={'layer': '_1-A_壁', 'height': 3})
        msp.add_line((0, 0), (10, 0), dxfattribs={'layer': '_1-A_壁'})
        doc.saveas(f'{folder}/{name}.dxf', encoding='cp932')
    doc = ezdxf.new('R2000')
    doc.layers.add('Métal', color=3)
    doc.modelspace().add_text('für Größe 12', dxfattribs={'layer': 'Métal', 'height': 3})
    doc.saveas(f'{folder}/western_1252.dxf')
    # ezdxf leaves $EXTMIN and $EXTMAX at 1e20 and -1e20; a plan drawn in
    # millimetres at 1:100 around the origin, and a small one at 1:1.
    for name, scale, lo, hi in (('no_extents', 100, (-5000, -3000), (15000, 9000)),
                                ('no_extents_small', 1, (-150, -50), (150, 100))):
        doc = ezdxf.new('R2000')
        doc.header['$DIMSCALE'] = scale
        msp = doc.modelspace()
        msp.add_lwpolyline([lo, (hi[0], lo[1]), hi, (lo[0], hi[1])], close=True)
        msp.add_circle(((lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2), (hi[1] - lo[1]) / 4)
        doc.saveas(f'{folder}/{name}.dxf')
    write_hatch_cases(folder)
    write_left_out_cases(folder)


def write_left_out_cases(folder):
    """What a reader of model space passes over, as a CAD program's plan
    holds it: a title block drawn in paper space (the active layout, whose
    entities go to the ENTITIES section with group 67 = 1) beside its
    viewport, insertions of a block the file does not define, and a MESH."""
    doc = ezdxf.new('R2010')
    doc.header['$EXTMIN'] = (0, 0, 0)
    doc.header['$EXTMAX'] = (400, 250, 0)
    door = doc.blocks.new('DOOR')
    door.add_line((0, 0), (10, 10))
    msp = doc.modelspace()
    msp.add_line((0, 0), (400, 0))
    msp.add_line((0, 0), (0, 250))
    msp.add_blockref('DOOR', (20, 20))
    msp.add_blockref('WINDOW', (40, 20))
    msp.add_blockref('WINDOW', (60, 20))
    mesh = msp.add_mesh()
    with mesh.edit_data() as data:
        data.vertices = [(100, 100, 0), (110, 100, 0), (110, 110, 0), (100, 110, 0)]
        data.faces = [(0, 1, 2, 3)]
    paper = doc.layout('Layout1')
    paper.add_viewport(center=(150, 100), size=(250, 150), view_center_point=(200, 125),
                       view_height=250)
    paper.add_line((0, 0), (420, 0))
    paper.add_text('TITLE', dxfattribs={'height': 5, 'insert': (300, 10)})
    paper.add_circle((400, 20), 5)
    doc.saveas(f'{folder}/left_out.dxf')
    doc.saveas(f'{folder}/left_out_bin.dxf', fmt='bin')


def write_hatch_cases(folder):
    """HATCH entities: solid fills with a hole and with arc edges, line
    patterns, a pattern of dashes and a solid fill inside a block."""
    doc = ezdxf.new('R2000')
    doc.layers.add('FILL', color=2)
    msp = doc.modelspace()
    # A square with a round hole.
    h = msp.add_hatch(color=8, dxfattribs={'layer': 'FILL'})
    h.paths.add_polyline_path([(0, 0), (10, 0), (10, 10), (0, 10)], is_closed=True, flags=1)
    hole = h.paths.add_edge_path(flags=16)
    hole.add_arc((5, 5), 2, 0, 360)
    # A "D": a line and a half circle, then a bulged polyline.
    h = msp.add_hatch(color=1)
    d = h.paths.add_edge_path()
    d.add_line((20, 0), (20, 10))
    d.add_arc((20, 5), 5, 90, 270, ccw=False)
    h = msp.add_hatch(color=1)
    h.paths.add_polyline_path([(40, 0, 0), (50, 0, 1)], is_closed=True)
    # Line patterns: 45 degree lines, and a user-defined crossing.
    h = msp.add_hatch(color=3)
    h.set_pattern_fill('ANSI31', scale=2)
    h.paths.add_polyline_path([(60, 0), (70, 0), (70, 10), (60, 10)], is_closed=True)
    h = msp.add_hatch(color=3)
    h.set_pattern_fill('_USER', definition=[[30, (0, 0), (-2, 3.4641016151377544), []],
                                            [120, (0, 0), (-1.7320508075688772, -1), []]])
    h.paths.add_polyline_path([(80, 0), (90, 0), (90, 10), (80, 10)], is_closed=True)
    # A pattern of dashes the program has no kind for.
    h = msp.add_hatch(color=4)
    h.set_pattern_fill('ANSI33', scale=1)
    h.paths.add_polyline_path([(100, 0), (110, 0), (110, 10), (100, 10)], is_closed=True)
    # A solid fill in a block, inserted turned and scaled.
    blk = doc.blocks.new('FILLED', base_point=(1, 1))
    h = blk.add_hatch(color=5)
    h.paths.add_polyline_path([(1, 1), (3, 1), (3, 2)], is_closed=True)
    msp.add_blockref('FILLED', (200, 0), dxfattribs={'rotation': 90, 'xscale': 2, 'yscale': 2})
    doc.saveas(f'{folder}/hatches.dxf')
    doc.saveas(f'{folder}/hatches_bin.dxf', fmt='bin')


def facts(path):
    try:
        doc = ezdxf.readfile(path)
    except (IOError, ezdxf.DXFStructureError):
        doc, _ = recover.readfile(path)
    print('version', doc.dxfversion)
    print('codepage', doc.header.get('$DWGCODEPAGE', ''))
    for layer in doc.layers:
        print('layer', layer.dxf.name, 'color', layer.dxf.color, 'linetype', layer.dxf.linetype)
    for block in doc.blocks:
        if block.name.startswith('*'):
            continue
        print('block', block.name, len(block))
    counts = {}
    for e in doc.modelspace():
        counts[e.dxftype()] = counts.get(e.dxftype(), 0) + 1
    for kind, n in sorted(counts.items()):
        print('count', kind, n)
    # Each hatch of the model space and of its insertions, in file order:
    # solid or its pattern's name, and the area its paths enclose.
    for e in doc.modelspace():
        if e.dxftype() == 'HATCH':
            print_hatch(e)
        elif e.dxftype() == 'INSERT':
            for v in e.virtual_entities():
                if v.dxftype() == 'HATCH':
                    print_hatch(v)


def print_hatch(hatch):
    from ezdxf import path
    areas = []
    for p in path.from_hatch(hatch):
        pts = list(p.flattening(0.001))
        a = 0.0
        for (x1, y1, *_), (x2, y2, *_) in zip(pts, pts[1:] + pts[:1]):
            a += x1 * y2 - x2 * y1
        areas.append(abs(a) / 2)
    areas.sort(reverse=True)
    area = areas[0] - sum(areas[1:]) if areas else 0.0
    kind = 'SOLID' if hatch.dxf.solid_fill else hatch.dxf.pattern_name
    print('hatch', kind, 'area', '%.6f' % area)


if __name__ == '__main__':
    if len(sys.argv) == 3 and sys.argv[1] == 'cases':
        write_cases(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == 'facts':
        facts(sys.argv[2])
    else:
        sys.exit(__doc__)
