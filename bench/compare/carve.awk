# The level pack split as a user would write it in awk: the same level files and the same console
# lines as lvlcarve, for packs with CR LF or LF line ends. Usage: awk -f carve.awk PACK
BEGIN { rows = 0; number = 1; title = "" }

function finish(   name, i) {
    if (rows > 18) {
        printf "Level %d is too big\r\n", number
        return
    }
    name = sprintf("%08d.lev", number)
    if (title != "") printf "; %s\r\n", title > name
    for (i = 1; i <= rows; i++) printf "%s\r\n", row[i] > name
    close(name)
}

{
    line = $0
    sub(/\r$/, "", line)
    line = substr(line, 1, 255)
    sub(/ +$/, "", line)
    first = substr(line, 1, 1)
    if (rows > 0 && (line == "" || first == ";" || first == "'")) {
        finish()
        rows = 0; title = ""; number++
    }
    if (line == "") next
    if (first == ";" || first == "'") {
        title = first == ";" ? substr(line, 2) : substr(line, 2, length(line) - 2)
        sub(/^[\t ]+/, "", title)
        next
    }
    if (rows < 18) row[rows + 1] = line
    if (rows <= 18) rows++
}

END { if (rows > 0) finish() }
