/* Uses the interface from C, so that the header keeps compiling as C11 and
 * its records keep the same layout there. */
#include <string.h>

#include "orvelune/ov_capi.h"

int ov_capi_probe_from_c(void);

int ov_capi_probe_from_c(void) {
  ov_param_desc desc;
  ov_string schema;
  char message[64];
  memset(&desc, 0, sizeof desc);
  desc.size = (uint32_t)sizeof desc;
  if (ov_capi_version() != OV_CAPI_VERSION) return 1;
  if (ov_param_count() != OV_PARAM_COUNT) return 2;
  if (ov_param_descriptor(0, &desc) != OV_STATUS_OK || strcmp(desc.key, "enabled") != 0) return 3;
  if (ov_param_descriptor(OV_PARAM_COUNT, &desc) != OV_STATUS_INVALID_ARGUMENT) return 4;
  if (ov_last_error(message, sizeof message) != strlen("parameter index 709 is out of range")) return 5;
  schema = ov_schema_info_json();
  if (schema.data == NULL || schema.size != sizeof(ov_string)) return 6;
  ov_string_free(schema);
  return 0;
}
