/*
 * Hands out the two server addresses that the build supplies as macros, and stops compilation when
 * either macro is not defined.
 */
#include "service/settings.h"

#ifndef KAVRI_PRIMARY_RENDEZVOUS_URL
#error "KAVRI_PRIMARY_RENDEZVOUS_URL must be defined by the build"
#endif
#ifndef KAVRI_BACKUP_RENDEZVOUS_URL
#error "KAVRI_BACKUP_RENDEZVOUS_URL must be defined by the build"
#endif

namespace service {

std::string_view builtin_primary_base() {
  return KAVRI_PRIMARY_RENDEZVOUS_URL;
}

std::string_view builtin_backup_base() {
  return KAVRI_BACKUP_RENDEZVOUS_URL;
}

}  // namespace service
