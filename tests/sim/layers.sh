#!/bin/bash
# The headless rules stand alone: dworpsim loads no graphics, window or
# sound library, and the well's rules include nothing of the game.
set -u
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
failed=0

# dworp_rules_alone is the whole rules library and nothing else.
for program in dworpsim dworp_rules_alone; do
    bin="${DWORP_BIN_DIR:?}/$program"
    libraries="$(ldd "$bin")" || { echo "ldd failed on $bin"; exit 1; }
    for forbidden in libGL libGLU libOpenGL libGLX libEGL libSDL2 libX11; do
        if grep -q "^[[:space:]]*$forbidden[.-]" <<<"$libraries"; then
            echo "$program loads $forbidden:"
            grep "$forbidden" <<<"$libraries"
            failed=1
        fi
    done
done
"${DWORP_BIN_DIR}/dworp_rules_alone" || { echo "the rules library alone does not make a headless game"; failed=1; }

# Only the standard library's headers, in angle brackets.
if grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$source_dir/game/Well.h"; then
    echo "game/Well.h includes a header of the project"
    failed=1
fi

[ "$failed" = 0 ] && echo "the rules library and dworpsim link no GL, SDL or X11; game/Well.h includes standard headers only"
exit "$failed"
