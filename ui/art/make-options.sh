#!/bin/sh
# Renders the answer bar's pictures into ../assets: the option images of the choice questions from
# one drawing per kind and state (the letter or sign filled in here), for every option number a plan
# may set (1 to 10), and the mark and submit images. PNG through rsvg-convert, at twice the design
# size (option images are 60 × 60 design pixels, mark and submit 50 × 45).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
assets="$here/../assets"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

letters="A B C D E F G H I J"

render() { # template, placeholder, value, output
    sed "s|$2|$3|g" "$here/$1.svg" > "$work/option.svg"
    rsvg-convert -w 120 -h 120 "$work/option.svg" -o "$assets/$4.png"
}

n=1
for letter in $letters; do
    render option-radio @LETTER@ "$letter" "Radio$n"
    render option-radio-chosen @LETTER@ "$letter" "_Radio$n"
    render option-checkbox @LETTER@ "$letter" "Checkbox$n"
    render option-checkbox-chosen @LETTER@ "$letter" "_Checkbox$n"
    n=$((n + 1))
done

# A true-or-false question has two answers: 1 "true" (a tick), 2 "false" (a cross).
tick="M38 62 L53 77 L83 45"
cross="M42 42 L78 78 M78 42 L42 78"
render option-judge @SIGN@ "$tick" Judge1
render option-judge-chosen @SIGN@ "$tick" _Judge1
render option-judge @SIGN@ "$cross" Judge2
render option-judge-chosen @SIGN@ "$cross" _Judge2

for name in mark marked submit; do
    rsvg-convert -w 100 -h 90 "$here/$name.svg" -o "$assets/$name.png"
done
