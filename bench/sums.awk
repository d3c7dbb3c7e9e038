# The per-direction sums of a transfer log, from the same columns talwnd
# reads: the plain baseline the whole-program benchmark compares it with.
#   mawk -f bench/sums.awk bimodem.log

BEGIN { RS = "\r\n" }

{ kind = substr($0, 1, 1) }
kind == "D" || kind == "C" { next }

{
    direction = substr($0, 12, 1)
    direction = (direction == "S" || direction == "s") ? "upload" : "download"
}

substr($0, 9, 2) == " 0" { aborts[direction]++; next }

{
    transfers[direction]++
    bytes[direction] += substr($0, 15, 7)
    minutes[direction] += substr($0, 26, 2)
    seconds[direction] += substr($0, 29, 2)
    rates[direction] += substr($0, 31, 7)
}

END {
    report("upload")
    report("download")
}

function report(direction,    count) {
    count = transfers[direction] + 0
    printf "%-8s %.0f transfers, %.0f bytes, %.0f aborts, rate sum %.1f, average rate %.4f, %.0f min %.0f s\n",
        direction, count, bytes[direction], aborts[direction],
        rates[direction], count ? rates[direction] / count : 0,
        minutes[direction], seconds[direction]
}
