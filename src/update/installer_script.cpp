/*
 * Supplies the shell program that replaces an installed application once the running one has
 * ended. The script polls the old process with `kill -0` every half second and gives up after 120
 * rounds, about 60 seconds, without touching the installation. After that it unpacks the archive
 * into a work folder, copies the new version next to the target, renames the old one to a backup
 * and renames the staged copy into place. Flags such as `moved_old` and `installed_new` are set
 * only after their move succeeded, so `restore_old_application` undoes just the steps that took
 * place. The backup goes away only after the new version has started.
 */
#include "update/installer_script.h"

namespace update {
namespace {

// Written unchanged into the updates folder; keep it POSIX sh (dash on Linux, sh on macOS).
constexpr std::string_view kInstallerScript = R"SCRIPT(#!/bin/sh
set -u

process_id="$1"
platform="$2"
archive="$3"
target="$4"
icon_target="$5"
log_path="$6"
updates_directory="$7"
script_path="$0"

parent=$(dirname "$target")
work="$updates_directory/install-work-$$"
extract="$work/extracted"
if [ "$platform" = "macos" ]; then
  stage="$parent/.RarorUvud-update-$$.app"
  backup="$parent/.RarorUvud-previous-$$.app"
  failed_new="$parent/.RarorUvud-failed-$$.app"
else
  stage="$parent/.RarorUvud-update-$$"
  backup="$parent/.RarorUvud-previous-$$"
  failed_new="$parent/.RarorUvud-failed-$$"
fi
if [ -n "$icon_target" ]; then
  icon_stage="$icon_target.update-$$"
  icon_backup="$icon_target.previous-$$"
  icon_failed="$icon_target.failed-$$"
else
  icon_stage=""
  icon_backup=""
  icon_failed=""
fi

moved_old=0
installed_new=0
app_stopped=0
moved_old_icon=0
installed_icon=0

log_message() {
  printf '%s [update-installer] pid=%s %s\n' "$(date '+%Y-%m-%d %H:%M:%S')" "$$" "$1" \
    >>"$log_path" 2>/dev/null || true
}

# A dangling symbolic link counts as something that exists.
path_present() {
  [ -e "$1" ] || [ -L "$1" ]
}

# Archive member names must stay inside the extraction folder: no absolute name, no ".." step.
names_leave_folder() {
  grep -Eq '^/|(^|/)\.\.(/|$)'
}

# Links inside the unpacked bundle may only point below their own folder.
links_leave_folder() {
  escaping_links=$(find "$1" -type l -exec sh -c '
    for link do
      case "$(readlink "$link")" in
        /* | .. | ../* | */.. | */../*) printf "%s\n" "$link" ;;
      esac
    done' sh {} + 2>/dev/null)
  [ -n "$escaping_links" ]
}

open_download() {
  if [ "$platform" = "macos" ]; then
    opener=/usr/bin/open
  else
    opener=xdg-open
  fi
  "$opener" "$archive" >/dev/null 2>&1 || "$opener" "$(dirname "$archive")" >/dev/null 2>&1 || true
}

start_application() {
  if [ "$platform" = "macos" ]; then
    /usr/bin/open -n -W "$1" >/dev/null 2>&1 &
  else
    "$1" >/dev/null 2>&1 &
  fi
  started_pid=$!
  sleep 2
  started_state=$(ps -o stat= -p "$started_pid" 2>/dev/null)
  case "$started_state" in
    "" | *Z*)
      wait "$started_pid"
      return $?
      ;;
  esac
  return 0
}

cleanup() {
  rm -rf "$work"
  if path_present "$stage"; then
    rm -rf "$stage"
  fi
  rm -f "$script_path"
}

restore_old_application() {
  if [ "$installed_icon" -eq 1 ] && path_present "$icon_target"; then
    if mv "$icon_target" "$icon_failed"; then
      rm -f "$icon_failed"
    else
      log_message "could not move the failed icon update aside"
    fi
  fi
  if [ "$moved_old_icon" -eq 1 ] && path_present "$icon_backup"; then
    if mv "$icon_backup" "$icon_target"; then
      moved_old_icon=0
    else
      log_message "could not restore the previous application icon"
    fi
  fi
  if [ "$installed_new" -eq 1 ] && path_present "$target"; then
    if mv "$target" "$failed_new"; then
      rm -rf "$failed_new"
    else
      log_message "could not move the failed update aside"
      if rm -rf "$target"; then
        log_message "removed the failed update so the previous version can be restored"
      else
        log_message "could not remove the failed update"
        if [ "$moved_old" -eq 1 ] && path_present "$backup" && start_application "$backup"; then
          log_message "started the previous application from its backup path"
        fi
        return
      fi
    fi
  fi
  if [ "$moved_old" -eq 1 ] && path_present "$backup"; then
    if mv "$backup" "$target"; then
      moved_old=0
      log_message "restored the previous application"
    else
      log_message "could not restore the previous application to its original path"
      if start_application "$backup"; then
        log_message "started the previous application from its backup path"
      else
        log_message "could not start the previous application from its backup path"
      fi
      return
    fi
  fi
  if path_present "$target"; then
    if start_application "$target"; then
      log_message "started the previous application"
    else
      log_message "could not restart the previous application"
    fi
  fi
}

fail_installation() {
  log_message "installation failed: $1"
  if [ "$app_stopped" -eq 1 ]; then
    restore_old_application
  fi
  open_download
  cleanup
  exit 1
}

wait_count=0
while kill -0 "$process_id" 2>/dev/null; do
  if [ "$wait_count" -ge 120 ]; then
    log_message "timed out waiting for RarorUvud to exit"
    open_download
    cleanup
    exit 1
  fi
  sleep 0.5
  wait_count=$((wait_count + 1))
done
app_stopped=1

if ! path_present "$target"; then
  fail_installation "the current application path no longer exists"
fi
if path_present "$backup" || path_present "$stage" || path_present "$failed_new"; then
  fail_installation "an update staging path already exists"
fi
if [ -n "$icon_target" ]; then
  if [ ! -f "$icon_target" ] || [ -L "$icon_target" ]; then
    fail_installation "the installed Linux icon path has changed"
  fi
  if path_present "$icon_backup" || path_present "$icon_stage" || path_present "$icon_failed"; then
    fail_installation "an icon update staging path already exists"
  fi
fi
mkdir -p "$extract" || fail_installation "could not create the extraction directory"

if [ "$platform" = "macos" ]; then
  if ! member_names=$(/usr/bin/zipinfo -1 "$archive" 2>>"$log_path"); then
    fail_installation "could not extract the macOS update archive"
  fi
  if printf '%s\n' "$member_names" | names_leave_folder; then
    fail_installation "the macOS update archive has an unexpected application layout"
  fi
  /usr/bin/ditto -x -k "$archive" "$extract" >>"$log_path" 2>&1 ||
    fail_installation "could not extract the macOS update archive"
  new_app="$extract/RarorUvud.app"
  if [ ! -d "$new_app" ] || [ -L "$new_app" ] || [ ! -f "$new_app/Contents/Info.plist" ] ||
    [ ! -x "$new_app/Contents/MacOS/RarorUvud" ] || links_leave_folder "$new_app"; then
    fail_installation "the macOS update archive has an unexpected application layout"
  fi
  /usr/bin/ditto "$new_app" "$stage" >>"$log_path" 2>&1 ||
    fail_installation "could not stage the macOS application bundle"
else
  if tar -tzf "$archive" 2>/dev/null | names_leave_folder ||
    tar -tvzf "$archive" 2>/dev/null | grep -q '^[lh]'; then
    fail_installation "the Linux update archive has an unexpected layout"
  fi
  tar -xzf "$archive" --no-same-owner -C "$extract" RarorUvud RarorUvud.png >>"$log_path" 2>&1 ||
    fail_installation "could not extract the Linux application binary"
  if [ ! -f "$extract/RarorUvud" ] || [ -L "$extract/RarorUvud" ]; then
    fail_installation "the Linux update archive has an unexpected layout"
  fi
  { cp "$extract/RarorUvud" "$stage" && chmod 755 "$stage"; } ||
    fail_installation "could not stage the Linux application binary"
  if [ -n "$icon_target" ]; then
    if [ ! -f "$extract/RarorUvud.png" ] || [ -L "$extract/RarorUvud.png" ]; then
      fail_installation "the Linux update archive has no valid icon"
    fi
    { cp "$extract/RarorUvud.png" "$icon_stage" && chmod 644 "$icon_stage"; } ||
      fail_installation "could not stage the Linux application icon"
  fi
fi

if [ -n "$icon_target" ]; then
  mv "$icon_target" "$icon_backup" || fail_installation "could not back up the current application icon"
  moved_old_icon=1
fi
mv "$target" "$backup" || fail_installation "could not move the current application to its backup"
moved_old=1
mv "$stage" "$target" || fail_installation "could not replace the current application"
installed_new=1
if [ -n "$icon_target" ]; then
  mv "$icon_stage" "$icon_target" || fail_installation "could not replace the current application icon"
  installed_icon=1
fi

start_application "$target" || fail_installation "could not restart the updated application"

if rm -rf "$backup"; then
  moved_old=0
else
  log_message "update succeeded but the previous-version backup could not be removed"
fi
if [ "$moved_old_icon" -eq 1 ]; then
  if rm -f "$icon_backup"; then
    moved_old_icon=0
  else
    log_message "update succeeded but the previous icon backup could not be removed"
  fi
fi
if [ -n "$icon_target" ] && command -v gtk-update-icon-cache >/dev/null 2>&1; then
  hicolor_directory=$(dirname "$(dirname "$(dirname "$icon_target")")")
  gtk-update-icon-cache -f "$hicolor_directory" >/dev/null 2>&1 || true
fi

log_message "update installed and restarted successfully"
cleanup
exit 0
)SCRIPT";

}  // namespace

// The script reads seven positional arguments under `set -u`, so a missing one ends it during the
// first assignments; an absent icon must be passed as an empty string. `$0` has to be the path of
// the written script, because `cleanup` deletes it. Working names carry the shell's process id:
// with id 4321 the work folder is `install-work-4321` and the Linux stage is
// `.RarorUvud-update-4321`. `start_application` looks again after 2 seconds: a process still
// running counts as started, while one that has ended passes on its exit status, so a nonzero
// status sends the script to `fail_installation` and the old version returns.
std::string_view installer_script_text() {
  // The view points at a constant with static storage, so it stays valid for the whole run and the
  // caller frees nothing. The literal is raw, so a backslash in the script, as in the `printf`
  // formats or the `\.\.` pattern, reaches the shell unchanged. Its `SCRIPT` delimiter is needed
  // because the shell text itself contains a closing parenthesis followed by a quote, as in
  // `"$(dirname "$archive")"`, which would end a plain raw literal early. The `#!` stands directly
  // after the opening parenthesis, since it must be the first two bytes of the written file to
  // count as an interpreter line.
  return kInstallerScript;
}

}  // namespace update
