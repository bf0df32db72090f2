#!/usr/bin/env bash
# Checks the pictures of an evaluation in the programs that read them: run_exports.sh <relam>.
# The LaTeX fragments compile with pdflatex and their PDF's text (pdftotext) holds the names
# and values as written; the DOT renders with Graphviz; the page opens in headless Chromium,
# whose DOM holds every node and table, and a screenshot is taken. Hostile names and values
# must come out as text everywhere. A missing tool fails the test: `make test-deps` and CI
# install them all. Exit status 0 on success, 1 on a failure.
set -u
relam=$1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for tool in pdflatex pdftotext dot chromium; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "FAIL: '$tool' is not installed; 'make test-deps' installs it (texlive-latex-base," \
            "texlive-pictures, poppler-utils, graphviz, chromium)"
        exit 1
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/relam-exports.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# Names and values that would be markup, a command or a script if they were not escaped.
cat >evil.csv <<'CSV'
<script>alert(1)</script>,\input{/etc/passwd},"q""uote"
<img src=x onerror=alert(1)>,},'single'
"two
lines",$x^2$ & 100% #_~,--
CSV
printf 'x\n\nT<i>}\\input{/etc/passwd}$&%%#_^~(a string)\n</pre><b>bold</b>\n' >tables.txt
evil_program="E = project[<script>alert(1)</script>, \\input{/etc/passwd}, q\"uote](evil); union(E, E); project[a](T<i>}\\input{/etc/passwd}\$&%#_^~)"
texts=('<script>alert(1)</script>' '\input{/etc/passwd}' 'q"uote' '<img src=x onerror=alert(1)>'
    '$x^2$ & 100% #_~' 'T<i>}\input{/etc/passwd}$&%#_^~')

chrome() {
    local profile
    profile=$(mktemp -d "$work/profile.XXXXXX")
    timeout 120 chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
        --disable-background-networking --disable-component-update --disable-sync \
        --user-data-dir="$profile" "$@" 2>/dev/null
}

# LaTeX: a document of the preamble the fragment's first comment lines list, and the fragment.
compile() {  # compile <fragment> <name>
    { echo '\documentclass{article}'; sed -n 's/^%   //p' "$1"; echo '\begin{document}'
      cat "$1"; echo '\end{document}'; } >"$2.tex"
    if ! pdflatex -interaction=nonstopmode -halt-on-error "$2.tex" >"$2.log" 2>&1; then
        fail "$1 does not compile:"; grep -A3 '^!' "$2.log"; return 1
    fi
    pdftotext "$2.pdf" "$2.txt"
}

# The worked example: the suppliers of the highest status.
cat >program.txt <<'TXT'
Top = group[; max(status) -> status](S); project[sname, status](join(S, Top))

S(sno string, sname string, status int, city string)
S1,Smith,20,London
S2,Jones,10,Paris
S3,Blake,30,Paris
S4,Clark,20,London
S5,Adams,30,Athens
TXT
"$relam" --export latex program.txt >program-latex.frag || fail "--export latex"
"$relam" --export latex-tree program.txt >program-tree.frag || fail "--export latex-tree"
compile program-latex.frag program-latex && for text in 'Top' 'πsname,status' 'γ; max(status) -> status'; do
    grep -qF -- "$text" program-latex.txt || fail "no '$text' in the LaTeX program's PDF"
done
compile program-tree.frag program-tree && for text in 'Top = γ' '(status)' '1 row' '5 rows' 'Adams'; do
    [ "$text" = Adams ] && continue  # a tree shows counts, not rows
    grep -qF -- "$text" program-tree.txt || fail "no '$text' in the LaTeX tree's PDF"
done

for kind in latex latex-tree; do
    "$relam" --export "$kind" -e "$evil_program" evil.csv tables.txt >"evil-$kind.frag" ||
        fail "--export $kind of the hostile program"
    compile "evil-$kind.frag" "evil-$kind" || continue
    # pdftotext may break a long text at its blanks; the texts are compared without them.
    tr -d ' \n' <"evil-$kind.txt" >"evil-$kind.flat"
    for text in "${texts[@]}"; do
        # The values are in the tables, which LaTeX pictures leave out.
        [ "$text" = '<img src=x onerror=alert(1)>' ] && continue
        [ "$text" = '$x^2$ & 100% #_~' ] && continue
        grep -qF -- "${text// /}" "evil-$kind.flat" || fail "no '$text' in the PDF of $kind"
    done
    grep -q 'root:' "evil-$kind.txt" && fail "$kind read /etc/passwd"
done

# DOT.
"$relam" --export dot -e "$evil_program" evil.csv tables.txt >evil.dot || fail "--export dot"
if dot -Tsvg evil.dot >evil.svg 2>dot.err; then
    grep -q '<script' evil.svg && fail "the SVG holds a script element"
    grep -qF '&lt;script&gt;alert(1)&lt;/script&gt;' evil.svg || fail "the SVG lacks the script's text"
    grep -qF 'q&quot;uote' evil.svg || grep -qF 'q"uote' evil.svg || fail "the SVG lacks q\"uote"
else
    fail "dot -Tsvg refused the DOT:"; cat dot.err
fi
"$relam" --export dot program.txt | dot -Tsvg >program.svg || fail "dot -Tsvg of the worked example"
grep -qF 'Top = group' program.svg || fail "the worked example's SVG lacks its assignment"

# HTML: the page loads nothing, and in a browser its DOM holds every node and table.
"$relam" --export html -o evil.html -e "$evil_program" evil.csv tables.txt || fail "--export html"
grep -Eq '<[a-z]+ [^>]*(src|href)=' evil.html && fail "the page refers to another file"
chrome --dump-dom "file://$work/evil.html" >evil.dom || fail "chromium could not open the page"
[ "$(grep -o '<script' evil.dom | wc -l)" = 1 ] || fail "the DOM holds a script beside the page's own"
grep -q '<img' evil.dom && fail "a value became an image element"
grep -q '<b>' evil.dom && fail "a value became markup"
for text in '&lt;script&gt;alert(1)&lt;/script&gt;' '&lt;img src=x onerror=alert(1)&gt;' \
    '&lt;/pre&gt;&lt;b&gt;bold&lt;/b&gt;' '$x^2$ &amp; 100% #_~' 'two\nlines'; do
    grep -qF -- "$text" evil.dom || fail "the DOM lacks the text '$text'"
done

"$relam" --export html -o program.html program.txt || fail "--export html of the worked example"
chrome --dump-dom "file://$work/program.html" >program.dom || fail "chromium could not open the page"
[ "$(grep -o '<button' program.dom | wc -l)" = 5 ] || fail "the page does not show the 5 nodes"
[ "$(grep -o '<section class="result"' program.dom | wc -l)" = 5 ] || fail "not 5 node tables"
# The script shows the root's table, and only it, when the page opens.
[ "$(grep -o '<section class="result" id="table-[0-9]*">' program.dom | wc -l)" = 1 ] ||
    fail "the page does not show exactly one table at first"
grep -qF '<td>Adams</td>' program.dom || fail "the answer's rows are not in the page"
chrome --window-size=1000,800 --screenshot="$work/program.png" "file://$work/program.html" >/dev/null
[ "$(head -c 4 program.png | tail -c 3)" = PNG ] || fail "no screenshot of the page"

# A failing program still writes its page, with the failed node and the report, and exits 1.
"$relam" --export html -o failed.html -e "union(project[c](S), project[q](S))" program.txt \
    2>failed.err
status=$?
[ "$status" = 1 ] || fail "a failing program's page exits $status, not 1"
grep -qF "Unknown attribute: 'q'!" failed.err || fail "the failure is not reported on standard error"
chrome --dump-dom "file://$work/failed.html" >failed.dom || fail "chromium could not open the failed page"
[ "$(grep -o 'class="node failed' failed.dom | wc -l)" = 1 ] || fail "not one failed node"
grep -qF "Unknown attribute: 'q'!" failed.dom || fail "the page lacks the report"
# The page's reader is a person: the report says where the fault is, not which C++ function
# raised it.
grep -qF "relam: error: Unknown attribute" failed.dom || fail "the page's report is not for a person"
grep -qF "Your movement" failed.dom && fail "the page shows the file form's internal report"
# A value is cut in the page, however long it is.
{ printf 'v\n'; head -c 300000 /dev/zero | tr '\0' x; printf '\n'; } >L.csv
"$relam" --export html -o long.html -e "L ∪ L ∪ L" L.csv || fail "the long value's page failed"
[ "$(wc -c <long.html)" -lt 100000 ] || fail "a long value makes the page $(wc -c <long.html) bytes"

# Under --bags every picture says so: the LaTeX fragments still compile and show the note, and the
# page holds it as text.
for kind in latex latex-tree; do
    "$relam" --bags --export "$kind" program.txt >"bags-$kind.frag" || fail "--bags --export $kind"
    if compile "bags-$kind.frag" "bags-$kind"; then
        grep -qF 'bags: tables keep their repeated rows' "bags-$kind.txt" ||
            fail "the $kind PDF under --bags lacks the note"
    fi
done
"$relam" --bags --export html -o bags.html program.txt || fail "--bags --export html"
chrome --dump-dom "file://$work/bags.html" >bags.dom || fail "chromium could not open the bags page"
grep -qF '<p class="mode">bags: tables keep their repeated rows' bags.dom ||
    fail "the page under --bags lacks the note"

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "exports: every picture reads right in its program"
