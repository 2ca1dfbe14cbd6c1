# Type hints of the `cone` module: the cone generator from Python, its
# arrays as read-only numpy views of the cone's own memory.
from os import PathLike
from typing import Literal, Optional, Sequence, Tuple, TypedDict, Union

import numpy as np
import numpy.typing as npt

__version__: str

class Part(TypedDict):
    name: Literal["side", "base", "top", "cuts", "inner"]
    start: int  # first index of the part in `triangles.ravel()`
    count: int  # indices (3 a triangle)

class Counts(TypedDict):
    vertices: int
    triangles: int
    indices: int
    line_indices: int

class Cone:
    """A cone mesh, immutable: a changed cone is a new one.

    The arguments are cone-mesh's options (help(cone.Cone) says each one's
    meaning); a refused value raises ValueError in cone-mesh's words, one of
    the wrong type TypeError. `direction` (three numbers) wins over `up`.
    """
    def __init__(
        self,
        radius: float = 1.0,
        height: float = 2.0,
        sectors: int = 36,
        stacks: int = 18,
        smooth: bool = True,
        up: str = "y",
        *,
        top_radius: float = 0.0,
        max_error: Optional[float] = None,  # chooses the sector count: not with sectors
        sweep: float = 360.0,
        start: float = 0.0,
        fit: Literal["inside", "outside"] = "inside",
        caps: str = "all",
        origin: Literal["center", "base", "top"] = "center",
        direction: Optional[Sequence[float]] = None,  # three numbers
        wall: float = 0.0,
        tangents: bool = False,
        drop_zero_area: bool = False,
    ) -> None: ...
    # The values it was made from, as given (checked), read-only: the axis
    # word, caps and origin in lower case, as the table writes them.
    @property
    def radius(self) -> float: ...
    @property
    def height(self) -> float: ...
    @property
    def sectors(self) -> int: ...  # the count made: the max error's when given
    @property
    def stacks(self) -> int: ...
    @property
    def smooth(self) -> bool: ...
    @property
    def up(self) -> str: ...
    @property
    def top_radius(self) -> float: ...
    @property
    def max_error(self) -> Optional[float]: ...
    @property
    def sweep(self) -> float: ...
    @property
    def start(self) -> float: ...
    @property
    def fit(self) -> str: ...
    @property
    def caps(self) -> str: ...
    @property
    def origin(self) -> str: ...
    @property
    def direction(self) -> Optional[Tuple[float, float, float]]: ...
    @property
    def wall(self) -> float: ...
    @property
    def drop_zero_area(self) -> bool: ...
    # Read-only views of the cone's memory; each keeps the cone alive.
    @property
    def positions(self) -> npt.NDArray[np.float32]: ...  # (n, 3)
    @property
    def normals(self) -> npt.NDArray[np.float32]: ...  # (n, 3)
    @property
    def texcoords(self) -> npt.NDArray[np.float32]: ...  # (n, 2)
    @property
    def tangents(self) -> Optional[npt.NDArray[np.float32]]: ...  # (n, 4), None unless asked
    @property
    def interleaved(self) -> npt.NDArray[np.float32]: ...  # (n, 8)
    @property
    def triangles(self) -> npt.NDArray[np.uint32]: ...  # (m, 3)
    @property
    def lines(self) -> npt.NDArray[np.uint32]: ...  # (k, 2)
    @property
    def report(self) -> str: ...
    @property
    def counts(self) -> Counts: ...
    @property
    def parts(self) -> list[Part]: ...
    @property
    def bounds(self) -> Tuple[Tuple[float, float, float], Tuple[float, float, float]]: ...
    @property
    def area(self) -> float: ...
    @property
    def volume(self) -> Optional[float]: ...  # None for an open shape
    def export(
        self,
        path: Union[str, PathLike[str]],
        format: Optional[Literal["obj", "ply", "stl", "glb", "gltf", "3mf"]] = None,
        ascii: bool = False,
        lines: bool = False,
        weld: Optional[bool] = None,
        tangents: bool = False,
        groups: bool = False,
        texture: Union[str, PathLike[str], None] = None,
        unit: Optional[
            Literal["micron", "millimeter", "centimeter", "inch", "foot", "meter"]
        ] = None,
    ) -> None: ...
