"""Closed solids as a maker prints them, for the readers of cone-mesh's 3MF
files: sized in millimetres, standing on the bed (up z, origin at the base),
each with the volume of its polygonal solid worked out here from the shape
alone, apart from the program."""

import collections
import math

Solid = collections.namedtuple("Solid", "name args volume parts")


def polygonal_volume(radius, top_radius, height, sectors, sweep):
    """A polygonal frustum of `sectors` sectors over `sweep` degrees."""
    angle = math.radians(sweep) / sectors
    a1 = sectors / 2 * radius * radius * math.sin(angle)
    a2 = sectors / 2 * top_radius * top_radius * math.sin(angle)
    return height / 3 * (a1 + a2 + math.sqrt(a1 * a2))


def shell_volume(radius, top_radius, height, sectors, sweep, wall, base, top):
    """The outer polygonal solid less its cavity: the inner surface `wall`
    inside the outer one perpendicular to the side, from the floor (with a
    base cap) to the lid (with a frustum's top cap) or its own apex."""
    outer = polygonal_volume(radius, top_radius, height, sectors, sweep)
    if wall == 0:
        return outer
    offset = wall * math.sqrt(height ** 2 + (radius - top_radius) ** 2) / height
    low = wall if base else 0.0
    high = height - wall if top and top_radius > 0 else height

    def inner(z):
        return radius + (top_radius - radius) * z / height - offset

    if inner(high) <= 0:
        high = height * (radius - offset) / (radius - top_radius)
    return outer - polygonal_volume(inner(low), max(inner(high), 0.0), high - low, sectors, sweep)


def solid(name, radius, top_radius, height, sectors, stacks, sweep=360, wall=0, caps="all",
          flat=False, parts=1):
    args = ["--radius", radius, "--top-radius", top_radius, "--height", height, "--sectors",
            sectors, "--stacks", stacks, "--sweep", sweep, "--wall", wall, "--caps", caps,
            "--up", "z", "--origin", "base"]
    if flat:
        args.append("--flat")
    capped = ("base", "top", "cuts") if caps == "all" else caps.split(",")
    volume = shell_volume(radius, top_radius, height, sectors, sweep, wall, "base" in capped,
                          "top" in capped)
    return Solid(name, [str(a) for a in args], volume, parts)


# The shapes of a print: solids, then the hollow shells, whose open ends are
# rings of the wall and so still closed solids. A sealed cavity is a second,
# inner shell of the one object, which a slicer counts as a part of its own.
SOLIDS = (
    solid("cone", 20, 0, 40, 48, 4),
    solid("frustum", 20, 10, 30, 40, 3),
    solid("flat wedge", 20, 0, 40, 36, 3, sweep=90, flat=True),
    solid("cylinder", 15, 15, 30, 64, 1),
    solid("cup", 30, 40, 60, 72, 4, wall=2, caps="base"),
    solid("tube", 20, 20, 50, 64, 2, wall=3, caps="none"),
    solid("hollow cone", 30, 0, 60, 64, 6, wall=3, caps="none"),
    solid("sealed hollow wedge", 30, 15, 40, 48, 5, sweep=270, wall=3, parts=1),
    solid("flat funnel wedge", 10, 40, 50, 30, 3, sweep=200, wall=1.5, caps="cuts", flat=True),
    solid("sealed hollow cone", 30, 0, 60, 64, 6, wall=3, parts=2),
)
