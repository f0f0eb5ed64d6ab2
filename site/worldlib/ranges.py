"""Byte ranges of a file request (the Range header)."""


def parse_range(header, size):
    """(start, end) for one satisfiable byte range, None for a whole-file answer, "invalid" for 416."""
    if not header or not header.startswith("bytes="):
        return None
    wanted = header[len("bytes="):].strip()
    if "," in wanted:
        return None  # several ranges: answer the whole file, as HTTP allows
    first, sep, last = wanted.partition("-")
    if not sep:
        return None
    try:
        if first == "":
            n = int(last)
            if n <= 0:
                return "invalid"
            return (max(0, size - n), size)
        start = int(first)
        end = int(last) + 1 if last else size
    except ValueError:
        return None
    if start >= size or end <= start:
        return "invalid"
    return (start, min(end, size))
