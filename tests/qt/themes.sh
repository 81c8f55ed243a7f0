#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# The three dialogs on Xvfb under a light desktop, GNOME's Adwaita dark
# (through Qt's gtk3 platform theme) and a dark Fusion palette (qt6ct's
# "darker" scheme), as the server shows them: each picture the one under
# docs/, pixel for pixel, as the forms keep their tables' colours and the
# style's light palette whatever the theme; and every label, button and text
# box readable, its text at least 4.5:1 against its background (WCAG relative
# luminance; a label whose two colours the tables give, at what they give).
source "$(dirname "$0")/../x11/lib.sh" "$@"
SHOTS=${3:?usage: themes.sh cindrel x11_probe form_shots form_contrast docs}
CONTRAST=${4:?usage: themes.sh cindrel x11_probe form_shots form_contrast docs}
DOCS=${5:?usage: themes.sh cindrel x11_probe form_shots form_contrast docs}

for plugin in libqgtk3.so libqt6ct.so; do
    [[ -n $(find /usr/lib/*/qt6/plugins/platformthemes -name "$plugin" 2>/dev/null) ]] ||
        fail "Qt's platform theme $plugin is missing (scripts/install-deps test)"
done
start_xvfb
export QT_QPA_PLATFORM=xcb HOME=$work/home
# qt6ct reads its settings from the settings folder of lib.sh.
mkdir -p "$HOME" "$XDG_CONFIG_HOME/qt6ct"
cat >"$XDG_CONFIG_HOME/qt6ct/qt6ct.conf" <<CONF
[Appearance]
color_scheme_path=/usr/share/qt6ct/colors/darker.conf
custom_palette=true
style=Fusion
CONF

# lightness '#rrggbb': 0 to 255, the mean of the channels.
lightness() { echo $(( (16#${1:1:2} + 16#${1:3:2} + 16#${1:5:2}) / 3 )); }

for theme in light adwaita-dark fusion-dark; do
    out=$work/$theme
    mkdir -p "$out"
    case $theme in
        light) env=() ;;
        adwaita-dark) env=(XDG_CURRENT_DESKTOP=GNOME GTK_THEME=Adwaita:dark QT_QPA_PLATFORMTHEME=gtk3) ;;
        fusion-dark) env=(QT_QPA_PLATFORMTHEME=qt6ct) ;;
    esac
    env "${env[@]}" timeout 120 "$SHOTS" "$out" >"$out/log" 2>&1 || fail "$theme: form_shots: $(cat "$out/log")"
    read -r _ window text < <(grep '^palette ' "$out/log") || fail "$theme: no palette line: $(cat "$out/log")"
    # The theme took hold: a dark one gives the desktop's windows a dark background and light text.
    if [[ $theme == light ]]; then
        (( $(lightness "$window") > 160 )) || fail "the light desktop's windows are $window"
    else
        (( $(lightness "$window") < 96 && $(lightness "$text") > 160 )) ||
            fail "$theme did not take hold: the desktop's windows are $text on $window"
    fi
    for pair in frmCindrelSetup:setup frmAbout:about frmTech:tech; do
        form=${pair%%:*} file=${pair#*:}.png
        "$CONTRAST" "$form" 96 "$out/$file" >"$out/$form.txt" ||
            fail "$theme: $form has a text below 4.5:1: $(cat "$out/$form.txt")"
        differs=$(compare -metric AE "$DOCS/$file" "$out/$file" null: 2>&1) || true
        [[ $differs == 0 ]] || fail "$theme: $form differs from $DOCS/$file in $differs pixels"
    done
    least=$(grep -hv "tables' own" "$out"/frm*.txt | sort -k2 -n | head -1)
    pass "$theme (desktop $text on $window): the three dialogs as in docs/, every text readable (the least: $least)"
done
