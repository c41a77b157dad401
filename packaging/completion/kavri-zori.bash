# Bash completion of kavri-zori: its commands, each command's options, and files or folders where
# an option or the send command takes them.
_kavri_zori() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local command="" i
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      --log) ((i++)) ;;
      send | recv | host | pull)
        command=${COMP_WORDS[i]}
        break
        ;;
    esac
  done
  COMPREPLY=()
  case $prev in
    --out)
      mapfile -t COMPREPLY < <(compgen -d -- "$cur")
      return
      ;;
    --log | --text-file | --image)
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      return
      ;;
    --claim | --room-code | --room-token | --identity-code | --identity-token | --bind-port | \
      --rendezvous-url | --relay-url | --expected-peer-id | --tries | --probe-secs | --observe-secs)
      return
      ;;
    --room)
      # A flag of recv; the others take a code after it.
      [ "$command" = recv ] || return
      ;;
  esac
  local options
  case $command in
    recv)
      options="--out --loop --room --claim --room-code --room-token --identity-code
        --identity-token --manual-accept --bind-port --rendezvous-url"
      ;;
    send)
      options="--text-file --image --room --expected-peer-id --rendezvous-url --tries --probe-secs
        --observe-secs --bind-port --plan-stdin --cancel-stdin"
      ;;
    host) options="--room-code --tries --probe-secs --observe-secs --bind-port --rendezvous-url" ;;
    pull) options="--room --out --bind-port --rendezvous-url" ;;
    *)
      mapfile -t COMPREPLY < <(compgen -W "send recv host pull -V --version -h --help" -- "$cur")
      return
      ;;
  esac
  if [ "$command" = send ] && [[ $cur != -* ]]; then
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
  else
    mapfile -t COMPREPLY < <(compgen -W "$options --no-relay --lan-only --relay-url --log" -- "$cur")
  fi
}
complete -o filenames -F _kavri_zori kavri-zori
