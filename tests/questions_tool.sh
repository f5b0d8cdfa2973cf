#!/bin/bash
# brevalis-questions as a player uses it: text to question file and back,
# refusals with their exit status, and no half-written file on a refusal.
set -u
# The system's words for an error (strerror) in the one language every
# machine has, whatever the caller's locale.
export LC_ALL=C
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
fail() { echo "FAIL: $*"; exit 1; }

cat > mine.txt <<'TEXT'
# Mes questions
Qui a peint la Joconde
* Léonard de Vinci
- Monet
TEXT
"$tool" compile mine.txt question 2> err && fail "a 17-letter answer was accepted"
grep -q '^mine.txt:3: reponse trop longue: 16 caracteres pour 6 au plus$' err ||
    fail "no message naming line 3: $(cat err)"
[ ! -e question ] && [ ! -e question.part ] || fail "a refused text left a file"

cat > mine.txt <<'TEXT'
# Mes questions
Qui a peint la Joconde
* Vinci
- Monet

Combien font 7 fois 8
- 54
* 56
TEXT
"$tool" compile mine.txt question || fail "compile refused a good text"
[ "$(stat -c %s question)" = 96 ] || fail "two questions should make 96 bytes"
"$tool" list question > listed.txt || fail "list refused its own file"
grep -q '^qui a peint la joconde$' listed.txt || fail "listing lacks the question: $(cat listed.txt)"
"$tool" compile listed.txt again || fail "the listing does not compile"
cmp -s question again || fail "text -> records -> text -> records changed the records"

# Apostrophes and hyphens, typed or typographic, are kept; a question
# starting with a hyphen is not (its line would read as an answer).
cat > marks.txt <<'TEXT'
D’où vient l'eau de Saint-Malo
- -5
* l'eau
TEXT
"$tool" compile marks.txt marks || fail "apostrophes and hyphens were refused"
[ "$(cat marks)" = "d'ou vient l'eau de saint-malo   2-5     l'eau " ] ||
    fail "record: $(cat marks)"
"$tool" list marks > marks-listed.txt || fail "list refused apostrophes and hyphens"
grep -q "^d'ou vient l'eau de saint-malo$" marks-listed.txt && grep -q '^- -5$' marks-listed.txt ||
    fail "listing: $(cat marks-listed.txt)"
"$tool" compile marks-listed.txt marks-again && cmp -s marks marks-again ||
    fail "the listing of apostrophes and hyphens does not compile back"
printf '\342\200\220 en lettres\n* moins\n- plus\n' > lead.txt
"$tool" compile lead.txt lead 2> err; [ $? = 1 ] || fail "a leading hyphen was accepted"
grep -q '^lead.txt:1: la question commence par un tiret' err || fail "message: $(cat err)"

# A refusal leaves an earlier question file as it was.
printf 'Trop de reponses\n* a\n- b\n- c\n' > bad.txt
"$tool" compile bad.txt question 2> err; [ $? = 1 ] || fail "exit status of a refusal"
grep -q '^bad.txt:4: troisieme reponse' err || fail "message: $(cat err)"
cmp -s question again || fail "a refusal touched the earlier file"

# A spreadsheet's table: its own separator, quotes and line ends, the same
# folding and messages, each problem on the line the spreadsheet shows it.
printf '\357\273\277Question;Bonne r\303\251ponse;Autre\r\n\r\n"Qui a peint; la Joconde";Vinci;Monet\r\nCombien font 7 fois 8;56\r\n' > table.csv
"$tool" compile table.csv from-table 2> err; [ $? = 1 ] || fail "a table with problems was accepted"
[ "$(cat err)" = "table.csv:3: caractere impossible a afficher: \";\" (lettres, chiffres, espaces, apostrophes et tirets seulement)
table.csv:4: il manque une reponse: une question en a deux
table.csv: 2 probleme(s), aucun fichier ecrit" ] || fail "table messages: $(cat err)"
[ ! -e from-table ] || fail "a refused table left a file"
printf 'Qui a peint la Joconde\tVinci\tMonet\n"Combien font\n7 fois 8"\t56\t54\n' > TABLE.TSV
"$tool" compile TABLE.TSV from-table || fail "a tab table was refused"
"$tool" list from-table > table-listed.txt || fail "list refused a table's file"
"$tool" compile table-listed.txt from-listing && cmp -s from-table from-listing ||
    fail "a table's file does not list back to the same records"
grep -qx 'combien font 7 fois 8' table-listed.txt && grep -qx '\* 56' table-listed.txt ||
    fail "table listing: $(cat table-listed.txt)"
# The text form keeps its own reading whatever its lines hold.
cp table.csv table.txt
"$tool" compile table.txt out 2> err; [ $? = 1 ] || fail "a .txt file was read as a table"
grep -q '^table.txt:1: question sans reponse: .*etoile' err || fail "text reading: $(cat err)"
"$tool" --help | grep -q '\.csv' || fail "--help does not say how a table is told"

# Ten megabytes, of questions or of bytes: compiled, or refused line by line,
# as the text form does.
awk 'BEGIN { for (k = 0; k < 10000; k++) printf "Question numero %d;oui;non\n", k }' > many.csv
"$tool" compile many.csv many || fail "10,000 questions refused"
[ "$(stat -c %s many)" = 480000 ] || fail "10,000 questions should make 480000 bytes"
head -c 10000000 /dev/urandom > noise.csv
"$tool" compile noise.csv noise 2> err; [ $? = 1 ] || fail "random bytes compiled"
grep -q '^noise.csv:[0-9]*: le texte n.est pas en UTF-8' err || fail "noise: $(head -3 err)"
[ ! -e noise ] || fail "random bytes left a file"

head -c 46 question > short
"$tool" list short 2> err; [ $? = 1 ] || fail "a 46-byte file listed"
grep -q 'aucune question' err || fail "message: $(cat err)"
"$tool" compile nonexistent.txt out 2> err; [ $? = 1 ] || fail "a missing text compiled"
grep -q '^nonexistent.txt: No such file or directory$' err || fail "message: $(cat err)"
"$tool" 2> err; [ $? = 2 ] || fail "no arguments should be a usage error"
grep -q '^Usage: brevalis-questions' err || fail "usage: $(cat err)"
echo ok
