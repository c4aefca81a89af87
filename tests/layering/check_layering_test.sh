#!/usr/bin/env bash
# The layering check on small made-up trees: it must find a Qt or FFmpeg
# header included outside platform/, directly or through a platform header,
# an include from a lower layer to a higher one, and a program that needs a
# Qt library; and pass a clean tree.
set -uo pipefail
check=${1:?usage: check_layering_test.sh CHECK_SCRIPT}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

expect() {  # expect NAME STATUS PATTERN -- ARGS...
	local name=$1 status=$2 pattern=$3
	shift 4
	local out got
	out=$("$check" "$@" 2>&1)
	got=$?
	if [ "$got" -ne "$status" ] || ! grep -Eq -- "$pattern" <<<"$out"; then
		echo "FAIL $name: status $got (wanted $status), output:"
		echo "$out"
		failures=$((failures + 1))
	else
		echo "ok   $name"
	fi
}

tree() {  # tree NAME: a clean tree with a leaking platform header chain
	local t=$work/$1
	mkdir -p "$t/platform/interface" "$t/app" "$t/build/x"
	printf '#include <QWidget>\n' >"$t/platform/interface/WidgetGlue.h"
	printf '#include "platform/interface/WidgetGlue.h"\n' >"$t/platform/interface/View.h"
	printf '#include "platform/interface/View.h"\n' >"$t/platform/interface/View.cpp"
	printf '#include "platform/support/SupportDefs.h"\n#include <vector>\n' >"$t/app/Clean.cpp"
	printf '#include <QString>\n' >"$t/build/x/moc_generated.cpp"  # build folders are not sources
	echo "$t"
}

t=$(tree clean)
expect "clean tree passes" 0 "no Qt or FFmpeg header" -- "$t"

t=$(tree direct)
printf '#include <cstdio>\n  #  include <QtCore/QString>\n' >"$t/app/Direct.cpp"
printf '#include "libavformat/avformat.h"\n' >"$t/app/Direct.h"
expect "direct Qt include" 1 "app/Direct.cpp:2: includes <QtCore/QString>" -- "$t"
expect "direct FFmpeg include" 1 "app/Direct.h:1: includes \"libavformat/avformat.h\"" -- "$t"

t=$(tree through)
printf '#include "platform/interface/View.h"\n' >"$t/app/Window.cpp"
expect "through a platform header" 1 \
	'app/Window.cpp:1: includes "platform/interface/View.h", which brings in "platform/interface/WidgetGlue.h" \(which brings in <QWidget>\)' \
	-- "$t"

t=$(tree upward)
mkdir -p "$t/media/desktop" "$t/render" "$t/model" "$t/tests" "$t/ui"
printf '#include "render/OutputSettings.h"\n' >"$t/media/desktop/Prefs.h"
printf '#include "model/Edit.h"\n#include "platform/support/SupportDefs.h"\n' >"$t/render/Walk.cpp"
printf '#include "ui/TimeView.h"\n#include "app/DrawApp.h"\n' >"$t/tests/AnyTest.cpp"
printf '#include "app/DrawApp.h"\n' >"$t/ui/Peer.cpp"
expect "media includes render" 1 'media/desktop/Prefs.h:1: includes "render/OutputSettings.h" from a higher layer' -- "$t"
expect "only the upward include" 1 "check-layering: 1 fault" -- "$t"
printf '#include "media/FileReader.h"\n' >"$t/model/Down.cpp"
expect "model includes media" 1 'model/Down.cpp:1: includes "media/FileReader.h" from a higher layer' -- "$t"

t=$(tree program)
if command -v readelf >/dev/null; then
	qt=$(ls /usr/lib/*/libQt6Core.so.6 2>/dev/null | head -1)
	if [ -n "$qt" ]; then
		echo 'int main() { return 0; }' >"$work/main.c"
		cc "$work/main.c" -o "$work/withqt" -Wl,--no-as-needed "$qt"
		cc "$work/main.c" -o "$work/plain"
		expect "program that needs Qt" 1 "withqt: needs libQt6Core.so.6" -- "$t" "$work/withqt"
		expect "program without Qt" 0 "needs no Qt library" -- "$t" "$work/plain"
	fi
fi
expect "missing program" 1 "cannot be read" -- "$t" "$work/none"

[ $failures -eq 0 ]
