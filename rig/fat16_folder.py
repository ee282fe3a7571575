"""Folders of many empty files on a FAT16 partition, their directory entries written straight into
the image: mtools copies 65,533 files one by one in minutes, this takes a fraction of a second.
An empty file needs no cluster; only the folder grows."""

import mmap
import struct
from pathlib import Path

ENTRY = 32
MOST_ENTRIES = 65536            # a folder's entries are counted in 16 bits
ARCHIVE, FOLDER = 0x20, 0x10
END_OF_CHAIN = 0xFFFF
DATE = (2024 - 1980) << 9 | 1 << 5 | 1  # 1 January 2024


class Partition:
    """The layout its boot sector gives: where the FATs, the root and the clusters lie."""

    def __init__(self, image: bytearray, offset: int):
        self.image, self.offset = image, offset
        (self.sector, self.per_cluster, reserved, self.fats, root_entries, small,
         self.fat_sectors) = struct.unpack_from("<HBHBHHxH", image, offset + 11)
        total = small or struct.unpack_from("<I", image, offset + 32)[0]
        self.fat_at = offset + reserved * self.sector
        self.root_at = self.fat_at + self.fats * self.fat_sectors * self.sector
        self.data_at = self.root_at + root_entries * ENTRY
        self.root_entries = root_entries
        self.cluster = self.per_cluster * self.sector
        self.clusters = (offset + total * self.sector - self.data_at) // self.cluster + 2

    def fat(self, cluster: int) -> int:
        return struct.unpack_from("<H", self.image, self.fat_at + 2 * cluster)[0]

    def set_fat(self, cluster: int, value: int) -> None:
        for copy in range(self.fats):
            struct.pack_into("<H", self.image, self.fat_at + copy * self.fat_sectors * self.sector
                             + 2 * cluster, value)

    def at(self, cluster: int) -> int:
        return self.data_at + (cluster - 2) * self.cluster

    def root_folder(self, name: bytes) -> int:
        """The first cluster of the folder NAME (its 11 bytes) in the root."""
        for at in range(self.root_at, self.data_at, ENTRY):
            entry = self.image[at:at + ENTRY]
            if entry[:11] == name and entry[11] & FOLDER:
                return struct.unpack_from("<H", entry, 26)[0]
        raise AssertionError(f"no folder {name!r} in the root")

    def chain(self, first: int) -> list:
        clusters = [first]
        while self.fat(clusters[-1]) < 0xFFF8:
            clusters.append(self.fat(clusters[-1]))
        return clusters

    def grow(self, clusters: list, wanted: int) -> list:
        """CLUSTERS lengthened to WANTED with free ones, zeroed: a zero entry ends a folder."""
        free = (c for c in range(2, self.clusters) if self.fat(c) == 0)
        clusters = list(clusters)
        while len(clusters) < wanted:
            new = next(free, None)
            if new is None:
                raise AssertionError("the partition has no free cluster left for the folder")
            self.set_fat(clusters[-1], new)
            self.set_fat(new, END_OF_CHAIN)
            self.image[self.at(new):self.at(new) + self.cluster] = bytes(self.cluster)
            clusters.append(new)
        return clusters


def fill(path: Path, offset: int, folder: bytes, names: list) -> None:
    """Puts empty files named NAMES (11 bytes each) in the empty folder FOLDER of the root of the
    FAT16 partition at OFFSET in the image at PATH, after its two entries . and ..; the folder
    grows by as many clusters as they need. The image is mapped, not read: it may be large."""
    with open(path, "r+b") as file, mmap.mmap(file.fileno(), 0) as image:
        put(image, offset, folder, names)


def put(image, offset: int, folder: bytes, names: list) -> None:
    part = Partition(image, offset)
    entries = 2 + len(names)
    if entries > MOST_ENTRIES:
        raise AssertionError(f"{len(names)} files: a folder holds {MOST_ENTRIES} entries")
    clusters = part.grow(part.chain(part.root_folder(folder)), -(-entries * ENTRY // part.cluster))
    for index, name in enumerate(names, start=2):
        if len(name) != 11:
            raise AssertionError(f"no 11-byte name: {name!r}")
        cluster, within = divmod(index * ENTRY, part.cluster)
        at = part.at(clusters[cluster]) + within
        image[at:at + ENTRY] = struct.pack("<11sB10xHHHI", name, ARCHIVE, 0, DATE, 0, 0)
