#!/usr/bin/env python3
"""Writes recording/gnu_exp_table.inc: for i = 0..127 the pair (bits of t_i,
bits of h_i less i << 45), where h_i is 2^(i/128) rounded to the nearest double
and 2^(i/128) = h_i (1 + t_i), t_i rounded to the nearest double as well.
Needs python3-mpmath; the result is checked in, so the build never runs this."""
import struct
import sys

import mpmath

mpmath.mp.prec = 300
STEPS = 128


def bits(x):
    return struct.unpack("<Q", struct.pack("<d", x))[0]


values = []
for i in range(STEPS):
    exact = mpmath.power(2, mpmath.mpf(i) / STEPS)
    head = float(exact)
    tail = float((exact - mpmath.mpf(head)) / mpmath.mpf(head))
    values += [bits(tail), (bits(head) - (i << 45)) % (1 << 64)]

out = sys.stdout
out.write("// Made by tools/make_exp_table.py: 2^(i/128) = h_i (1 + t_i), i = 0..127.\n")
for row in range(0, len(values), 4):
    out.write("    " + ", ".join("0x%016x" % v for v in values[row:row + 4]) + ",\n")
