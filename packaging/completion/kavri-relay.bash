# Bash completion of kavri-relay: its options, and files after those that take one.
_kavri_relay() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()
  case $prev in
    --cert | --key)
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      return
      ;;
    --listen | --probe-port-b | --client-rate | --client-queue) return ;;
  esac
  mapfile -t COMPREPLY < <(compgen -W "--listen --cert --key --probe-port-b --client-rate
    --client-queue --version" -- "$cur")
}
complete -o filenames -F _kavri_relay kavri-relay
