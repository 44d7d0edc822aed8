/* The part of the After Effects effect interface that OrveluneHalden and its
 * test host speak: the two entry points, the command numbers, the command
 * records and extras, the suites the effect acquires and their constants.
 * Written from the interface's published names and numbers. No After
 * Effects host exists on Linux, so the records carry the members the effect
 * and its test host use, in the published order where one is published.
 *
 * The GPU framework number 2 (Metal on the Mac) stands for this platform's
 * GPU layer: a device is an orvelune::gpu::Device, a command queue an
 * orvelune::gpu::CommandQueue and a GPU world's data an
 * orvelune::gpu::BufferHandle on that device. */
#ifndef ORVELUNE_AE_SDK_H
#define ORVELUNE_AE_SDK_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Declares the C types and numbers through which a host drives an effect. The host registers the
   effect through PluginDataEntryFunction2 and then calls EffectMain with a command number, which
   decides what the other arguments and the extra pointer mean. The effect reaches host services
   through function pointers in PF_InData, in the command extras and in suites acquired from
   SPBasicSuite. A smart render takes two calls: the pre-render states its rectangles and checks
   layers out under ids, and the render fetches the pixels by the same ids. Both sides share these
   records in memory, so member order and size must not change. */
typedef int32_t A_long;
typedef uint32_t A_u_long;
typedef int16_t A_short;
typedef uint16_t A_u_short;
typedef char A_char;
typedef unsigned char A_u_char;
typedef unsigned char PF_Boolean;
typedef double PF_FpLong;
typedef float PF_FpShort;
typedef A_long PF_Err;
typedef A_long PF_ParamIndex;
typedef A_long PF_ParamValue;
/* A 16.16 fixed-point number: 65536 stands for 1.0 and 32768 for 0.5. */
typedef A_long PF_Fixed;
typedef A_long PF_OutFlags;
typedef A_long PF_OutFlags2;
typedef A_long PF_ParamType;
typedef A_long PF_ParamFlags;
typedef A_long PF_ParamUIFlags;
typedef A_long PF_ChangeFlags;
typedef A_long PF_PixelFormat;
typedef A_long PF_GPU_Framework;
typedef A_long PF_KeyIndex;
typedef A_u_long A_HandleSize;
/* A pointer to the block's pointer, so one dereference reaches the data. host_resize_handle takes
   the handle's address, so read both the handle and the data pointer again after a resize. */
typedef void** PF_Handle;
typedef PF_Handle PF_ArbitraryH;
typedef struct PF_ProgressInfo* PF_ProgPtr;
typedef int32_t SPErr;
typedef int32_t SPBoolean;

/* Commands (PF_Cmd). */
enum {
  PF_Cmd_ABOUT = 0,
  PF_Cmd_GLOBAL_SETUP = 1,
  PF_Cmd_PARAMS_SETUP = 4,
  PF_Cmd_SEQUENCE_SETUP = 5,
  PF_Cmd_RENDER = 11,
  PF_Cmd_USER_CHANGED_PARAM = 13,
  PF_Cmd_UPDATE_PARAMS_UI = 14,
  PF_Cmd_ARBITRARY_CALLBACK = 22,
  PF_Cmd_SMART_PRE_RENDER = 23,
  PF_Cmd_SMART_RENDER = 24,
  PF_Cmd_SMART_RENDER_GPU = 31,
  PF_Cmd_GPU_DEVICE_SETUP = 32
};
/* The command travels as a 32-bit A_long, so the argument's width does not depend on the size a
   compiler picks for an enum. */
typedef A_long PF_Cmd;

/* Error codes. */
enum {
  PF_Err_NONE = 0,
  PF_Err_OUT_OF_MEMORY = 4,
  PF_Err_INTERNAL_STRUCT_DAMAGED = 512,
  PF_Err_UNRECOGNIZED_PARAM_TYPE = 514,
  PF_Err_BAD_CALLBACK_PARAM = 516
};

/* Parameter types. */
enum {
  /* The type selects the member of PF_ParamDefUnion: LAYER goes with ld, CHECKBOX with bd, POPUP
     with pd, FLOAT_SLIDER with fs_d, ARBITRARY_DATA with arb_d and BUTTON with button_d. The group
     markers have no member, and each start needs its end. */
  PF_Param_LAYER = 0,
  PF_Param_CHECKBOX = 4,
  PF_Param_POPUP = 7,
  PF_Param_FLOAT_SLIDER = 10,
  PF_Param_ARBITRARY_DATA = 11,
  PF_Param_GROUP_START = 13,
  PF_Param_GROUP_END = 14,
  PF_Param_BUTTON = 15
};

/* Parameter flags, interface flags and change flags. */
enum {
  /* Three separate bit sets share this enum: ParamFlag bits belong in flags, PUI bits in ui_flags
     and the ChangeFlag bit in uu.change_flags. 0x20 is START_COLLAPSED in the first and DISABLED
     in the second, so a mix-up compiles and means something else. */
  PF_ParamFlag_CANNOT_TIME_VARY = 0x2,
  PF_ParamFlag_START_COLLAPSED = 0x20,
  PF_ParamFlag_SUPERVISE = 0x40,
  PF_PUI_NO_ECW_UI = 0x8,
  PF_PUI_DISABLED = 0x20,
  PF_PUI_INVISIBLE = 0x200,
  /* Set after writing a new value into a parameter; without it the host does not take the value
     over. */
  PF_ChangeFlag_CHANGED_VALUE = 0x1
};

/* Out flags. */
enum {
  /* OutFlag bits go in out_flags and OutFlag2 bits in out_flags2. Bit 25 is DEEP_COLOR_AWARE in
     one word and SUPPORTS_GPU_RENDER_F32 in the other, so the words cannot be swapped or merged. */
  PF_OutFlag_WIDE_TIME_INPUT = 1 << 1,
  PF_OutFlag_DISPLAY_ERROR_MESSAGE = 1 << 8,
  PF_OutFlag_DEEP_COLOR_AWARE = 1 << 25,
  PF_OutFlag_SEND_UPDATE_PARAMS_UI = 1 << 26,
  /* PF_ParamFlag_START_COLLAPSED on a group has an effect only when this bit is declared as well. */
  PF_OutFlag2_PARAM_GROUP_START_COLLAPSED_FLAG = 1 << 3,
  PF_OutFlag2_SUPPORTS_SMART_RENDER = 1 << 10,
  PF_OutFlag2_FLOAT_COLOR_AWARE = 1 << 12,
  PF_OutFlag2_AUTOMATIC_WIDE_TIME_INPUT = 1 << 17,
  PF_OutFlag2_I_MIX_GUID_DEPENDENCIES = 1 << 21,
  PF_OutFlag2_SUPPORTS_GPU_RENDER_F32 = 1 << 25,
  PF_OutFlag2_SUPPORTS_THREADED_RENDERING = 1 << 27,
  /* Belongs in PF_PreRenderOutput.flags, not in the out flags: it is answered frame by frame
     during the pre-render. */
  PF_RenderOutputFlag_GPU_RENDER_POSSIBLE = 0x2
};

/* GPU frameworks. */
enum { PF_GPU_Framework_NONE = 0, PF_GPU_Framework_OPENCL = 1, PF_GPU_Framework_METAL = 2, PF_GPU_Framework_CUDA = 3 };

/* Arbitrary-data requests and comparison answers. */
enum {
  PF_Arbitrary_NEW_FUNC = 0,
  PF_Arbitrary_DISPOSE_FUNC = 1,
  PF_Arbitrary_COPY_FUNC = 2,
  PF_Arbitrary_FLAT_SIZE_FUNC = 3,
  PF_Arbitrary_FLATTEN_FUNC = 4,
  PF_Arbitrary_UNFLATTEN_FUNC = 5,
  PF_Arbitrary_INTERP_FUNC = 6,
  PF_Arbitrary_COMPARE_FUNC = 7,
  PF_Arbitrary_PRINT_SIZE_FUNC = 8,
  PF_Arbitrary_PRINT_FUNC = 9,
  PF_Arbitrary_SCAN_FUNC = 10
};
/* NOT_EQUAL serves data that has no order, where LESS and MORE would mean nothing. */
enum { PF_ArbCompare_EQUAL = 0, PF_ArbCompare_LESS = 1, PF_ArbCompare_MORE = 2, PF_ArbCompare_NOT_EQUAL = 3 };

/* Four-character codes as numbers: the first character in the high byte. */
#define PF_FOUR_CHARS(a, b, c, d) \
  ((A_long)(((A_u_long)(a) << 24) | ((A_u_long)(b) << 16) | ((A_u_long)(c) << 8) | (A_u_long)(d)))
/* Pixel formats, named by the bytes their code occupies in memory. */
#define PF_BYTES_IN_MEMORY(a, b, c, d) PF_FOUR_CHARS(d, c, b, a)

/* Compared with PF_InData.appl_id. With P = 0x50, r = 0x72 and M = 0x4D the number is 0x50724D72. */
#define PF_APPL_ID_PREMIERE PF_FOUR_CHARS('P', 'r', 'M', 'r')
#define PF_EFFECT_KIND PF_FOUR_CHARS('e', 'F', 'K', 'T')
/* The macro reverses the letters, giving 0x62677261; a little-endian machine stores that as 61 72
   67 62, which reads "argb" in memory. */
#define PF_PixelFormat_ARGB32 PF_BYTES_IN_MEMORY('a', 'r', 'g', 'b')
#define PF_PixelFormat_ARGB64 PF_BYTES_IN_MEMORY('a', 'e', '1', '6')
#define PF_PixelFormat_ARGB128 PF_BYTES_IN_MEMORY('a', 'e', '3', '2')
#define PF_PixelFormat_BGRA128 PF_BYTES_IN_MEMORY('B', 'G', 'r', 'a')
#define PF_PixelFormat_GPU_BGRA128 PF_BYTES_IN_MEMORY('@', 'B', 'g', 'a')
/* Not zero, so a zeroed PF_PixelFormat does not compare equal to it. */
#define PF_PixelFormat_INVALID PF_BYTES_IN_MEMORY('b', 'a', 'd', 'f')

/* right and bottom lie one past the last pixel: 0, 0, 1920, 1080 is 1920 wide and 1080 high, and a
   rectangle with right <= left is empty. */
typedef struct PF_LRect {
  A_long left, top, right, bottom;
} PF_LRect;

/* num is signed and den unsigned, so num / den in C is an unsigned integer division: 1/2 gives 0
   and a negative num turns huge. Convert both to double first. */
typedef struct PF_RationalScale {
  A_long num;
  A_u_long den;
} PF_RationalScale;

typedef struct PF_SpecVersion {
  A_short major, minor;
} PF_SpecVersion;

/* Held by value in PF_InData and PF_OutData, so its size decides where the members after it lie,
   pica_basicP among them. */
typedef struct PF_SoundWorld {
  PF_FpLong rateF;
  A_short num_channels;
  A_short format;
  A_short sample_size;
  A_long num_samples;
  void* dataP;
} PF_SoundWorld;

/* A picture: rows of pixels, `rowbytes` apart (negative for rows that run
 * upwards in memory). */
typedef struct PF_LayerDef {
  void* reserved0;
  void* reserved1;
  A_long world_flags;
  void* data;
  /* Row y starts y * rowbytes bytes after data, so step through a byte pointer. Rows may be
     padded: 1920 pixels of 16 bytes need 30720 bytes, but rowbytes can be larger. */
  A_long rowbytes;
  A_long width;
  A_long height;
  PF_LRect extent_hint;
  void* platform_ref;
  A_long reserved_long1;
  void* reserved_long4;
  PF_RationalScale pix_aspect_ratio;
  void* reserved_long2;
  A_long origin_x;
  A_long origin_y;
  A_long reserved_long3;
  /* "default" is a C keyword and cannot name a member, hence this spelling here and in the
     parameter records. */
  A_long dephault;
} PF_LayerDef;
typedef PF_LayerDef PF_EffectWorld;

typedef struct PF_CheckBoxDef {
  PF_ParamValue value;
  PF_Boolean dephault;
  A_char reserved;
  A_short reserved1;
  const A_char* nameptr;
} PF_CheckBoxDef;

typedef struct PF_PopupDef {
  /* Counts from 1: with "A|B|C" the value 2 means B, so subtract 1 before indexing an array.
     num_choices must match the number of items in namesptr. */
  PF_ParamValue value;
  A_short num_choices;
  A_short dephault;
  const A_char* namesptr; /* the items joined by "|" */
} PF_PopupDef;

typedef struct PF_FloatSliderDef {
  /* A double, while the limits and the default are floats. A default of 0.1 widens to about
     0.1000000015 and does not equal the double 0.1. */
  PF_FpLong value;
  PF_FpLong phase;
  A_char value_desc[32];
  /* The valid pair bounds the value itself; the slider pair bounds only what dragging reaches and
     should lie inside it. */
  PF_FpShort valid_min, valid_max;
  PF_FpShort slider_min, slider_max;
  PF_FpShort dephault;
  A_short precision;
  A_short display_flags;
  A_u_long fs_flags;
  PF_FpShort curve_tolerance;
  PF_Boolean useExponent;
  PF_FpShort exponent;
} PF_FloatSliderDef;

typedef struct PF_ArbitraryDef {
  A_short id;
  A_short pad;
  /* Handles to effect-defined data that the host cannot interpret; it copies, compares, saves and
     frees them through PF_Cmd_ARBITRARY_CALLBACK. */
  PF_ArbitraryH dephault;
  PF_ArbitraryH value;
  void* refconPV;
} PF_ArbitraryDef;

typedef struct PF_ButtonDef {
  PF_ParamValue value;
  const A_char* namesptr;
} PF_ButtonDef;

/* The members overlap, so read only the one that param_type selects. Clear the whole record before
   filling it, or bytes of an earlier parameter remain. */
typedef union PF_ParamDefUnion {
  PF_LayerDef ld;
  PF_CheckBoxDef bd;
  PF_PopupDef pd;
  PF_FloatSliderDef fs_d;
  PF_ArbitraryDef arb_d;
  PF_ButtonDef button_d;
} PF_ParamDefUnion;

typedef struct PF_ParamDef {
  union {
    /* Shares its storage with change_flags, so a write to one overwrites the other. */
    A_long id;                   /* at params setup */
    PF_ChangeFlags change_flags; /* when the effect changes a value */
  } uu;
  PF_ParamUIFlags ui_flags;
  A_short ui_width;
  A_short ui_height;
  PF_ParamType param_type;
  /* 31 bytes and the terminator, the limit slot labels are cut to. */
  A_char name[32];
  PF_ParamFlags flags;
  A_long unused;
  PF_ParamDefUnion u;
} PF_ParamDef;
typedef PF_ParamDef* PF_ParamDefPtr;
typedef PF_ParamDef** PF_ParamList;

typedef struct PF_InteractCallbacks {
  /* The time in seconds is what_time / time_scale: 50 at a scale of 25 is second 2. A successful
     checkout must be matched by checkin_param with the same record. */
  PF_Err (*checkout_param)(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long what_time, A_long time_step,
                           A_u_long time_scale, PF_ParamDef* param);
  PF_Err (*checkin_param)(PF_ProgPtr effect_ref, PF_ParamDef* param);
  /* The order of these calls gives the parameters the indices later used in the params array and
     in param_index. */
  PF_Err (*add_param)(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_ParamDefPtr def);
  /* A nonzero answer means the render was cancelled; stop and return that value from EffectMain. */
  PF_Err (*abort)(PF_ProgPtr effect_ref);
  PF_Err (*progress)(PF_ProgPtr effect_ref, A_long current, A_long total);
  /* Keeps the table's size. PF_InData holds the table by value at its start, so a shorter array
     would shift utils and the rest. */
  void* reserved[15];
} PF_InteractCallbacks;

typedef struct SPBasicSuite {
  /* The suite comes back as an untyped pointer, so the name and version asked for must fit the
     struct it is cast to. Pair each successful call with ReleaseSuite. */
  SPErr (*AcquireSuite)(const char* name, int32_t version, const void** suite);
  SPErr (*ReleaseSuite)(const char* name, int32_t version);
  SPBoolean (*IsEqual)(const char* token1, const char* token2);
  SPErr (*AllocateBlock)(size_t size, void** block);
  SPErr (*FreeBlock)(void* block);
  SPErr (*ReallocateBlock)(void* block, size_t newSize, void** newblock);
  SPErr (*Undefined)(void);
} SPBasicSuite;

typedef struct PF_InData {
  PF_InteractCallbacks inter;
  void* utils;
  PF_ProgPtr effect_ref;
  A_long quality;
  PF_SpecVersion version;
  A_long serial_num;
  A_long appl_id;
  A_long num_params;
  A_long reserved;
  A_long what_cpu;
  A_long what_fpu;
  A_long current_time;
  A_long time_step;
  A_long total_time;
  A_long local_time_step;
  /* Unsigned, while current_time is signed and can be negative: -25 / 25 computed directly gives
     171798690 instead of -1. Convert to double before dividing. */
  A_u_long time_scale;
  A_long field;
  PF_Fixed shutter_angle;
  A_long width;
  A_long height;
  PF_LRect extent_hint;
  A_long output_origin_x;
  A_long output_origin_y;
  PF_RationalScale downsample_x;
  PF_RationalScale downsample_y;
  PF_RationalScale pixel_aspect_ratio;
  A_long in_flags;
  PF_Handle global_data;
  PF_Handle sequence_data;
  PF_Handle frame_data;
  A_long start_sampL;
  A_long dur_sampL;
  A_long total_sampL;
  PF_SoundWorld src_snd;
  SPBasicSuite* pica_basicP;
  A_long pre_effect_source_origin_x;
  A_long pre_effect_source_origin_y;
  PF_Fixed shutter_phase;
} PF_InData;

typedef struct PF_OutData {
  A_u_long my_version;
  A_char name[32];
  PF_Handle global_data;
  /* Counts the input layer too: an effect that adds the 137 Halden slots reports 138. */
  A_long num_params;
  PF_Handle sequence_data;
  A_long flat_sdata_size;
  PF_Handle frame_data;
  A_long width;
  A_long height;
  A_short origin_h, origin_v;
  PF_OutFlags out_flags;
  /* At most 255 bytes and the terminator; shown as an error when PF_OutFlag_DISPLAY_ERROR_MESSAGE
     is set. */
  A_char return_msg[256];
  A_long start_sampL;
  A_long dur_sampL;
  PF_SoundWorld dest_snd;
  PF_OutFlags2 out_flags2;
} PF_OutData;

/* Command extras. */
typedef struct PF_UserChangedParamExtra {
  PF_ParamIndex param_index;
} PF_UserChangedParamExtra;

typedef struct PF_RenderRequest {
  PF_LRect rect;
  A_long field;
  A_long channel_mask;
  PF_Boolean preserve_rgb_of_zero_alpha;
  /* Fills the one-byte flag at offset 24 up to 28, where the next 32-bit member starts. */
  A_char unused[3];
  A_long reserved[4];
} PF_RenderRequest;

typedef struct PF_CheckoutResult {
  /* What the layer can deliver of the requested area; it can be smaller than the request, or
     empty. */
  PF_LRect result_rect;
  PF_LRect max_result_rect;
  PF_RationalScale par;
  A_long solid;
  PF_Boolean reservedB[3];
  A_long ref_width;
  A_long ref_height;
  A_long reserved[6];
} PF_CheckoutResult;

typedef void (*PF_DeletePreRenderDataFunc)(void* pre_render_data);

typedef struct PF_PreRenderInput {
  PF_RenderRequest output_request;
  A_short bitdepth;
  const void* gpu_data;
  PF_GPU_Framework what_gpu;
  A_u_long device_index;
} PF_PreRenderInput;

typedef struct PF_PreRenderOutput {
  PF_LRect result_rect;
  PF_LRect max_result_rect;
  PF_Boolean solid;
  PF_Boolean reserved;
  A_short flags;
  /* Handed to the render call as PF_SmartRenderInput.pre_render_data, which is how values worked
     out in the pre-render reach it. */
  void* pre_render_data;
  /* The host calls this to free pre_render_data, even when no render follows, so the render itself
     must not free it. */
  PF_DeletePreRenderDataFunc delete_pre_render_data_func;
} PF_PreRenderOutput;

typedef struct PF_PreRenderCallbacks {
  /* The effect picks checkout_idL, unique within the frame; the same layer at two times needs two
     ids. */
  PF_Err (*checkout_layer)(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long checkout_idL,
                           const PF_RenderRequest* req, A_long what_time, A_long time_step, A_u_long time_scale,
                           PF_CheckoutResult* checkout_result);
  /* The bytes become part of the frame's cache identity. Mix in whatever changes the picture but
     is not a parameter, and no pointers or struct padding, which differ between equal states. */
  PF_Err (*GuidMixInPtr)(PF_ProgPtr effect_ref, A_u_long buf_sizeLu, const void* buf);
} PF_PreRenderCallbacks;

typedef struct PF_PreRenderExtra {
  PF_PreRenderInput* input;
  PF_PreRenderOutput* output;
  PF_PreRenderCallbacks* cb;
} PF_PreRenderExtra;

typedef struct PF_SmartRenderInput {
  PF_RenderRequest output_request;
  A_short bitdepth;
  void* pre_render_data;
  const void* gpu_data;
  PF_GPU_Framework what_gpu;
  A_u_long device_index;
} PF_SmartRenderInput;

typedef struct PF_SmartRenderCallbacks {
  /* Takes an id used with checkout_layer in the pre-render, not a parameter index. */
  PF_Err (*checkout_layer_pixels)(PF_ProgPtr effect_ref, A_long checkout_idL, PF_EffectWorld** pixels);
  PF_Err (*checkin_layer_pixels)(PF_ProgPtr effect_ref, A_long checkout_idL);
  PF_Err (*checkout_output)(PF_ProgPtr effect_ref, PF_EffectWorld** output);
} PF_SmartRenderCallbacks;

typedef struct PF_SmartRenderExtra {
  PF_SmartRenderInput* input;
  PF_SmartRenderCallbacks* cb;
} PF_SmartRenderExtra;

typedef struct PF_GPUDeviceSetupInput {
  PF_GPU_Framework what_gpu;
  A_u_long device_index;
} PF_GPUDeviceSetupInput;

typedef struct PF_GPUDeviceSetupOutput {
  /* What the effect stores here for a device comes back as gpu_data in PF_PreRenderInput and
     PF_SmartRenderInput. */
  void* gpu_data;
} PF_GPUDeviceSetupOutput;

typedef struct PF_GPUDeviceSetupExtra {
  PF_GPUDeviceSetupInput* input;
  PF_GPUDeviceSetupOutput* output;
} PF_GPUDeviceSetupExtra;

typedef struct PF_ArbParamsExtra {
  /* Selects the member of u: 2, PF_Arbitrary_COPY_FUNC, goes with copy_func_params. Reading
     another member misreads the pointers. */
  A_long which_function;
  PF_ParamIndex id;
  A_long padding;
  union {
    struct {
      void* refconPV;
      PF_ArbitraryH* arbPH;
    } new_func_params;
    struct {
      void* refconPV;
      PF_ArbitraryH arbH;
    } dispose_func_params;
    struct {
      void* refconPV;
      PF_ArbitraryH src_arbH;
      /* Must receive a handle of its own: source and copy are disposed separately, so sharing one
         would free it twice. */
      PF_ArbitraryH* dst_arbPH;
    } copy_func_params;
    struct {
      void* refconPV;
      PF_ArbitraryH arbH;
      /* Asked before flattening; the answer sizes the buffer that flatten_func_params then passes,
         so both must count the same bytes. */
      A_u_long* flat_data_sizePLu;
    } flat_size_func_params;
    struct {
      void* refconPV;
      PF_ArbitraryH arbH;
      A_u_long buf_sizeLu;
      void* flat_dataPV;
    } flatten_func_params;
    struct {
      void* refconPV;
      /* Bounds the read from flat_dataPV; the data may be shorter than expected. */
      A_u_long buf_sizeLu;
      const void* flat_dataPV;
      PF_ArbitraryH* arbPH;
    } unflatten_func_params;
    struct {
      void* refconPV;
      PF_ArbitraryH left_arbH;
      PF_ArbitraryH right_arbH;
      /* Runs from 0 at the left value to 1 at the right. Data that cannot be blended must still
         yield a new handle. */
      PF_FpLong tF;
      PF_ArbitraryH* interpPH;
    } interp_func_params;
    struct {
      void* refconPV;
      PF_ArbitraryH a_arbH;
      PF_ArbitraryH b_arbH;
      A_long* compareP;
    } compare_func_params;
    struct {
      void* refconPV;
      PF_ArbitraryH arbH;
      A_u_long* print_sizePLu;
    } print_size_func_params;
    struct {
      void* refconPV;
      A_long print_flags;
      PF_ArbitraryH arbH;
      A_u_long print_sizeLu;
      A_char* print_bufferPC;
    } print_func_params;
    struct {
      void* refconPV;
      const A_char* bufPC;
      A_u_long bytes_to_scanLu;
      PF_ArbitraryH* arbPH;
    } scan_func_params;
  } u;
} PF_ArbParamsExtra;

/* Suites, acquired by name and version through the suite broker. */
#define kPFHandleSuite "PF Handle Suite"
/* The version to ask for is 2 although the struct is called PF_HandleSuite1; the number in a
   struct's name is not the version. */
#define kPFHandleSuiteVersion 2
#define kPFParamUtilsSuite "PF Param Utils Suite"
#define kPFParamUtilsSuiteVersion 3
#define kPFWorldSuite "PF World Suite"
#define kPFWorldSuiteVersion 2
#define kPFPixelFormatSuite "PF Pixel Format Suite"
#define kPFPixelFormatSuiteVersion 1
#define kPFGPUDeviceSuite "PF GPU Device Suite"
#define kPFGPUDeviceSuiteVersion 1

typedef struct PF_HandleSuite1 {
  PF_Handle (*host_new_handle)(A_HandleSize size);
  /* Returns the data pointer, valid until the matching unlock. */
  void* (*host_lock_handle)(PF_Handle pf_handle);
  void (*host_unlock_handle)(PF_Handle pf_handle);
  void (*host_dispose_handle)(PF_Handle pf_handle);
  A_HandleSize (*host_get_handle_size)(PF_Handle pf_handle);
  PF_Err (*host_resize_handle)(A_HandleSize new_sizeL, PF_Handle* handlePH);
} PF_HandleSuite1;

typedef struct PF_ParamUtilsSuite3 {
  /* Changes how a control looks, such as its name or disabled state, not its value; a value
     changes through uu.change_flags. */
  PF_Err (*PF_UpdateParamUI)(PF_ProgPtr effect_ref, PF_ParamIndex param_index, const PF_ParamDef* defP);
  /* Untyped members hold the places of functions that are not called through this struct. Calls go
     by position: PF_GetKeyframeCount is the seventh pointer, so removing one entry would call the
     wrong function. */
  void* PF_GetCurrentState;
  void* PF_HasParamChanged;
  void* PF_HaveInputsChangedOverTimeSpan;
  void* PF_IsIdenticalCheckout;
  void* PF_FindKeyframeTime;
  PF_Err (*PF_GetKeyframeCount)(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_KeyIndex* key_count);
  void* PF_CheckoutKeyframe;
  void* PF_CheckinKeyframe;
  void* PF_KeyIndexToTime;
} PF_ParamUtilsSuite3;

typedef struct PF_WorldSuite2 {
  void* PF_NewWorld;
  void* PF_DisposeWorld;
  PF_Err (*PF_GetPixelFormat)(const PF_EffectWorld* worldP, PF_PixelFormat* pixel_formatP);
} PF_WorldSuite2;

typedef struct PF_PixelFormatSuite1 {
  PF_Err (*AddSupportedPixelFormat)(PF_ProgPtr effect_ref, PF_PixelFormat pixelFormat);
  /* Call before the first AddSupportedPixelFormat, or formats already listed stay in the list. */
  PF_Err (*ClearSupportedPixelFormats)(PF_ProgPtr effect_ref);
  void* NewWorldOfPixelFormat;
  void* DisposeWorld;
  void* GetPixelFormat;
  void* GetBlackForPixelFormat;
  void* GetWhiteForPixelFormat;
  void* ConvertColorToPixelFormattedData;
} PF_PixelFormatSuite1;

typedef struct PF_GPUDeviceInfo {
  PF_GPU_Framework device_framework;
  PF_Boolean compatibleB;
  void* platformPV;
  void* devicePV;
  void* contextPV;
  void* command_queuePV;
  void* offscreen_opengl_contextPV;
  void* offscreen_opengl_devicePV;
} PF_GPUDeviceInfo;

typedef struct PF_GPUDeviceSuite1 {
  PF_Err (*GetDeviceCount)(PF_ProgPtr effect_ref, A_u_long* device_countP);
  PF_Err (*GetDeviceInfo)(PF_ProgPtr effect_ref, A_u_long device_index, PF_GPUDeviceInfo* device_infoP);
  void* AcquireExclusiveDeviceAccess;
  void* ReleaseExclusiveDeviceAccess;
  void* AllocateDeviceMemory;
  void* FreeDeviceMemory;
  void* PurgeDeviceMemory;
  void* AllocateHostMemory;
  void* FreeHostMemory;
  void* PurgeHostMemory;
  void* CreateGPUWorld;
  void* DisposeGPUWorld;
  /* GPU pixels are fetched here; the world's own data member does not give them. */
  PF_Err (*GetGPUWorldData)(PF_ProgPtr effect_ref, PF_EffectWorld* worldP, void** pixPP);
  void* GetGPUWorldSize;
  void* GetGPUWorldDeviceIndex;
} PF_GPUDeviceSuite1;

/* The registration callback and the two entry points. */
typedef PF_Err (*PF_PluginDataCB2)(void* inPtr, const A_u_char* inNameP, const A_u_char* inMatchNameP,
                                   const A_u_char* inCategoryP, const A_u_char* inEntryPointFuncNameP, A_long inkind,
                                   A_long inApiVersionMajor, A_long inApiVersionMinor, A_long inReservedInfo,
                                   const A_u_char* inSupportURLP);

typedef PF_Err (*PluginDataEntryFunction2Type)(void* inPtr, PF_PluginDataCB2 inPluginDataCallBackPtr,
                                               SPBasicSuite* inSPBasicSuitePtr, const char* inHostName,
                                               const char* inHostVersion);
/* Must match EffectMain exactly, as a host calls the looked-up symbol through this type. */
typedef PF_Err (*EffectMainType)(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                                 PF_LayerDef* output, void* extra);

/* The effect hands inPtr back unchanged to the callback, along with the name of its main function
   and PF_EFFECT_KIND. */
PF_Err PluginDataEntryFunction2(void* inPtr, PF_PluginDataCB2 inPluginDataCallBackPtr,
                                SPBasicSuite* inSPBasicSuitePtr, const char* inHostName, const char* inHostVersion);
/* output is the target for PF_Cmd_RENDER; a smart render gets its target from checkout_output
   instead. Cast extra only after checking cmd, for example to PF_PreRenderExtra for
   PF_Cmd_SMART_PRE_RENDER. */
PF_Err EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                  PF_LayerDef* output, void* extra);

#ifdef __cplusplus
}
#endif

#endif
