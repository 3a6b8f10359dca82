#!/usr/bin/env python3
"""Writes the fuzzers' seed corpora: small MP3, WMA and playlist files of our own making."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def write(kind, name, data):
    folder = os.path.join(HERE, "corpus", kind)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# ---- MP3 -------------------------------------------------------------------------------
def synchsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


def frame(ident, data, v4=False):
    size = synchsafe(len(data)) if v4 else struct.pack(">I", len(data))
    return ident + size + b"\0\0" + data


def tag(frames, padding=0, version=3):
    return b"ID3" + bytes([version, 0, 0]) + synchsafe(len(frames) + padding) + frames + b"\0" * padding


def utf16(text):
    return b"\x01\xff\xfe" + text.encode("utf-16-le") + b"\0\0"


def id3v1(title, artist, track=0):
    return (b"TAG" + title.ljust(30, b"\0")[:30] + artist.ljust(30, b"\0")[:30] + b"Album".ljust(30, b"\0")
            + b"2001" + b"comment".ljust(28, b"\0") + b"\0" + bytes([track, 12]))


MPEG1_L3 = b"\xff\xfb\x90\x44"
xing = MPEG1_L3 + b"\0" * 32 + b"Xing" + struct.pack(">III", 15, 100, 41700) + b"\0" * 200
write("mp3", "id3v23_utf16_xing_id3v1",
      tag(frame(b"TIT2", utf16("Песня")) + frame(b"TPE1", utf16("Группа")) + frame(b"TALB", b"\0Album")
          + frame(b"TYER", b"\x001999") + frame(b"TRCK", b"\x007"), 64) + xing + id3v1(b"Title", b"Artist", 7))
write("mp3", "id3v24_utf8_be",
      tag(frame(b"TXXX", b"x" * 150, True) + frame(b"TIT2", b"\x03" + "Ёлка".encode()) +
          frame(b"TPE1", b"\x02" + "Ёж".encode("utf-16-be") + b"\0\0", True), 10, 4) + MPEG1_L3 + b"\0" * 300)
write("mp3", "vbri", MPEG1_L3 + b"\0" * 32 + b"VBRI" + b"\1" * 6 + struct.pack(">II", 83600, 200) + b"\0" * 300)
write("mp3", "riff", b"RIFF" + b"r" * 58 + b"data" + b"ssss" + MPEG1_L3 + b"\0" * 300)
write("mp3", "junk_then_mpeg2", tag(frame(b"TIT2", b"\0  Blank  ")) + b"j" * 100 + b"\xff\xf3\x80\xc4" + b"\0" * 200)
write("mp3", "v1_only", b"\0" * 200 + id3v1("Кино".encode("cp1251"), b"Artist\0junk", 3))

# ---- WMA -------------------------------------------------------------------------------
HEADER = bytes.fromhex("3026B2758E66CF11A6D900AA0062CE6C")
CONTENT = bytes.fromhex("3326B2758E66CF11A6D900AA0062CE6C")
FILEPROPS = bytes.fromhex("A1DCAB8C47A9CF118EE400C00C205365")
STREAM = bytes.fromhex("9107DCB7B7A9CF118EE600C00C205365")
EXTENDED = bytes.fromhex("40A4D0D207E3D21197F000A0C95EA850")


def wtext(s):
    return s.encode("utf-16-le") + b"\0\0"


def obj(guid, payload):
    return guid + struct.pack("<Q", 24 + len(payload)) + payload


def descriptor(name, kind, value):
    n = wtext(name)
    return struct.pack("<H", len(n)) + n + struct.pack("<HH", kind, len(value)) + value


def asf(objects, data=b"\0" * 64):
    body = b"".join(objects)
    return HEADER + struct.pack("<QI", 30 + len(body), len(objects)) + b"\x01\x02" + body + data


title, author = wtext("Название"), wtext("Исполнитель")
content = obj(CONTENT, struct.pack("<5H", len(title), len(author), 0, 0, 0) + title + author)
fileprops = obj(FILEPROPS, b"\0" * 76 + struct.pack("<I", 128000))
stream = obj(STREAM, b"\0" * 54 + struct.pack("<HHIIHHH", 0x161, 2, 44100, 16000, 4096, 16, 0))
extended = obj(EXTENDED, struct.pack("<H", 4) + descriptor("WM/Year", 0, wtext("2004"))
               + descriptor("WM/AlbumTitle", 1, b"\x7f" * 5) + descriptor("WM/TrackNumber", 3, struct.pack("<I", 5))
               + descriptor("WM/Other", 5, b"\1\0"))
write("wma", "full", asf([fileprops, stream, content, extended]))
write("wma", "title_only", asf([content]))
write("wma", "zero_object", asf([content, b"\x42" * 16 + b"\0" * 8, fileprops]))

# ---- Playlists (first byte: 0 m3u, 1 m3u8, 2 pls, 3 kpl, 4 wpl, 5 asx, 6 plc, 7 lst) -----
def playlist(name, kind, data):
    write("playlist", name, bytes([kind]) + data)


playlist("m3u", 0, b"#EXTM3U\r\n#EXTINF:123,Artist - Title\r\na.mp3\r\n#EXTINF:-1\r\nsub\\c.flac\r\n../x/../b.wav\r\n")
playlist("m3u8", 1, "#EXTINF:5,Заголовок\nПесня.mp3\n".encode())
playlist("pls", 2, b"[playlist]\nNumberOfEntries=2\nFile1=a.mp3\nTitle1=First\nLength1=61\nFile2=b.wav\nLength2=7\n")
playlist("kpl", 3, b"File1=sub/c.flac\nLength1=3\nTitle1=x\n")
playlist("wpl", 4, b'<?wpl version="1.0"?>\n<smil><body><seq>\n<media src="a.mp3"/>\n<media tid="{1}" src="b.wav"/>\n')
playlist("asx", 5, b'<asx version="3.0">\n<entry><ref href="b.wav"/></entry>\n')
playlist("plc", 6, b"|a.mp3|\n|sub/c.flac|\n")
playlist("lst_cp1251", 7, "Песня.mp3\r\nnotes.txt\r\n".encode("cp1251"))
playlist("lst_utf16le", 7, b"\xff\xfe" + "Песня.mp3\r\na.mp3\r\n".encode("utf-16-le"))
playlist("lst_utf16be_nomark", 7, "a.mp3\r\nb.wav\r\n".encode("utf-16-be"))
