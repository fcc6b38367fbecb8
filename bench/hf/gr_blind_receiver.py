#!/usr/bin/python3
"""GNU Radio's blind PSK receiver, as the HF bench runs it as a peer.

A real pass-band recording (raw float32, one channel) goes through
  mixer and low-pass to complex baseband, a rational resampler to a whole
  number of samples per symbol (GNU Radio 3.10's polyphase clock sync loses
  lock at 3.33 samples a symbol: 8000 Hz, 2400 Bd), AGC,
  band-edge FLL, polyphase clock sync (two samples a symbol out),
  linear_equalizer with CMA (fractionally spaced),
  linear_equalizer with decision-directed LMS (symbol spaced),
  Costas loop,
  the decisions (digit k at angle 2 pi k / M),
and the digits are written as one line of text. Every setting the bench may
vary is an option; the defaults are those of GNU Radio's PSK tutorial.

Usage: gr_blind_receiver.py IN.f32 OUT.txt --rate BD --carrier HZ --phases M
       [--sample-rate HZ] [--rolloff A] [--cma-taps N] [--cma-step S]
       [--lms-taps N] [--lms-step S] [--costas-bw W] [--fll-bw W]
       [--clock-bw W] [--order cma-lms-costas|cma-costas-lms]
"""

import argparse
import cmath
import math
import sys

from gnuradio import analog, blocks, digital, filter, gr
from gnuradio.filter import firdes


def constellation(m):
    # The Costas loop of four and eight phases locks with the points half a
    # step off the axes: the decisions (and the LMS's) use those points, and
    # digit k stays at angle 2 pi k / M up to a rotation the scorer finds.
    offset = 1 if m > 2 else 0
    points = [cmath.exp(1j * math.pi * (2 * k + offset) / m) for k in range(m)]
    return digital.constellation_calcdist(points, [], m, 1).base()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("input")
    p.add_argument("output")
    p.add_argument("--rate", type=float, required=True)
    p.add_argument("--carrier", type=float, required=True)
    p.add_argument("--phases", type=int, required=True)
    p.add_argument("--sample-rate", type=float, default=8000.0)
    p.add_argument("--rolloff", type=float, default=0.35)
    p.add_argument("--cma-taps", type=int, default=15)
    p.add_argument("--cma-step", type=float, default=1e-3)
    p.add_argument("--lms-taps", type=int, default=7)
    p.add_argument("--lms-step", type=float, default=1e-3)
    p.add_argument("--costas-bw", type=float, default=2 * math.pi / 100)
    p.add_argument("--fll-bw", type=float, default=2 * math.pi / 1000)
    p.add_argument("--clock-bw", type=float, default=2 * math.pi / 100)
    p.add_argument("--order", default="cma-lms-costas", choices=["cma-lms-costas", "cma-costas-lms"])
    a = p.parse_args()

    fs, rs, m = a.sample_rate, a.rate, a.phases
    sps = max(4, math.ceil(fs / rs - 1e-9))
    resampled = sps * rs
    up, down = round(resampled), round(fs)
    g = math.gcd(up, down)
    cons = constellation(m)
    tb = gr.top_block()
    src = blocks.file_source(gr.sizeof_float, a.input, False)
    half = rs * (1 + a.rolloff) / 2
    mix = filter.freq_xlating_fir_filter_fcc(1, firdes.low_pass(1.0, fs, half * 1.2, half * 0.3), a.carrier, fs)
    resample = filter.rational_resampler_ccc(up // g, down // g)
    agc = analog.agc2_cc(1e-1, 1e-2, 1.0, 1.0)
    agc.set_max_gain(1e6)
    fll = digital.fll_band_edge_cc(sps, a.rolloff, 44, a.fll_bw)
    nfilts = 32
    rrc = firdes.root_raised_cosine(nfilts, nfilts * sps, 1.0, a.rolloff, int(11 * sps * nfilts))
    clock = digital.pfb_clock_sync_ccf(sps, a.clock_bw, rrc, nfilts, nfilts // 2, 1.5, 2)
    cma = digital.linear_equalizer(a.cma_taps, 2, digital.adaptive_algorithm_cma(cons, a.cma_step, 1.0), True, [], "")
    lms = digital.linear_equalizer(a.lms_taps, 1, digital.adaptive_algorithm_lms(cons, a.lms_step), True, [], "")
    costas = digital.costas_loop_cc(a.costas_bw, m, False)
    decide = digital.constellation_decoder_cb(cons)
    sink = blocks.vector_sink_b()
    chain = [src, mix, resample, agc, fll, clock, cma]
    chain += [lms, costas] if a.order == "cma-lms-costas" else [costas, lms]
    chain += [decide, sink]
    for x, y in zip(chain, chain[1:]):
        tb.connect(x, y)
    tb.run()
    with open(a.output, "w") as out:
        out.write("".join(chr(48 + d) for d in sink.data()) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
