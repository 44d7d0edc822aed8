// Build step of the shader library: reads each kernel's source and its SPIR-V,
// checks that the bindings declared in the kernel's opening comment block are
// exactly the resources the SPIR-V uses, and writes the table of functions
// (name, words, bindings, record sizes, specialisation constants) as C++.
//
//   embed_spirv --namespace NS --function NAME --cpp OUT.cpp --header OUT.h
//               SOURCE SPIRV [SOURCE SPIRV ...]
//
// Declarations in the opening block, one per line:
//   // texture <index> <name>[<count>] [read|sampled|write|readwrite]
//   // buffer <index> <name> <type> [read|readwrite]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kBufferBase = 32;
constexpr std::uint32_t kLinearSampler = 60;
constexpr std::uint32_t kNearestSampler = 61;
constexpr std::uint32_t kLocalSizeBase = 100;

struct Failure {
  std::string text;
};

[[noreturn]] void fail(const std::string& where, const std::string& what) {
  throw Failure{where + ": error: " + what};
}

// ---- the opening comment block --------------------------------------------

struct Declared {
  bool texture;
  std::uint32_t index;
  std::string name;
  std::uint32_t count = 1;
  std::string access;  // read, sampled, write, readwrite
  std::string type;    // buffers only
  int line;
};

std::vector<Declared> readDeclarations(const std::string& path) {
  std::ifstream in(path);
  if (!in) fail(path, "cannot read the kernel source");
  std::vector<Declared> out;
  std::string line;
  int number = 0;
  bool started = false;
  while (std::getline(in, line)) {
    ++number;
    auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos) {
      if (started) break;
      continue;
    }
    if (line.compare(first, 2, "//") != 0) break;
    started = true;
    std::istringstream words(line.substr(first + 2));
    std::string keyword;
    words >> keyword;
    if (keyword != "texture" && keyword != "buffer") continue;
    Declared d{};
    d.texture = keyword == "texture";
    d.line = number;
    const std::string where = path + ":" + std::to_string(number);
    std::string index;
    if (!(words >> index >> d.name)) fail(where, "expected '" + keyword + " <index> <name>'");
    try {
      std::size_t used = 0;
      d.index = static_cast<std::uint32_t>(std::stoul(index, &used));
      if (used != index.size()) throw std::invalid_argument(index);
    } catch (const std::exception&) {
      fail(where, "bad " + keyword + " index '" + index + "'");
    }
    if (auto open = d.name.find('['); open != std::string::npos) {
      if (!d.texture || d.name.back() != ']') fail(where, "only textures take an array length");
      d.count = static_cast<std::uint32_t>(std::stoul(d.name.substr(open + 1)));
      d.name.resize(open);
      if (d.count == 0) fail(where, "array length 0");
    }
    if (!d.texture && !(words >> d.type)) fail(where, "a buffer needs a type");
    if (!(words >> d.access)) d.access = "read";
    static const std::set<std::string> textureAccess{"read", "sampled", "write", "readwrite"};
    static const std::set<std::string> bufferAccess{"read", "readwrite"};
    if (!(d.texture ? textureAccess : bufferAccess).count(d.access)) {
      fail(where, "unknown access '" + d.access + "'");
    }
    if (d.texture && d.index + d.count - 1 >= kBufferBase) fail(where, "texture index past 31");
    if (!d.texture && d.index > 23) fail(where, "buffer index past 23");
    out.push_back(d);
  }
  return out;
}

// ---- SPIR-V reflection ----------------------------------------------------

enum Op : std::uint32_t {
  OpName = 5, OpMemberName = 6, OpEntryPoint = 15, OpExecutionMode = 16,
  OpTypeBool = 20, OpTypeInt = 21, OpTypeFloat = 22, OpTypeVector = 23,
  OpTypeMatrix = 24, OpTypeImage = 25, OpTypeSampler = 26,
  OpTypeSampledImage = 27, OpTypeArray = 28, OpTypeRuntimeArray = 29,
  OpTypeStruct = 30, OpTypePointer = 32, OpConstant = 43,
  OpSpecConstantTrue = 48, OpSpecConstantFalse = 49, OpSpecConstant = 50,
  OpVariable = 59, OpDecorate = 71, OpMemberDecorate = 72,
  OpFunctionCall = 57, OpImageTexelPointer = 60, OpLoad = 61, OpStore = 62,
  OpCopyMemory = 63, OpAccessChain = 65, OpInBoundsAccessChain = 66,
  OpPtrAccessChain = 67, OpArrayLength = 68, OpAtomicFirst = 227,
  OpAtomicLast = 242,
};

// Instructions through which a function body reaches a global variable.
bool reachesMemory(std::uint32_t op) {
  return op == OpFunctionCall || (op >= OpImageTexelPointer && op <= OpCopyMemory) ||
         (op >= OpAccessChain && op <= OpArrayLength) ||
         (op >= OpAtomicFirst && op <= OpAtomicLast);
}

enum Decoration : std::uint32_t {
  SpecId = 1, Block = 2, BufferBlock = 3, ArrayStride = 6, NonWritable = 24,
  NonReadable = 25, Binding = 33, DescriptorSet = 34, Offset = 35,
};

enum StorageClass : std::uint32_t {
  UniformConstant = 0, Uniform = 2, PushConstant = 9, StorageBuffer = 12,
};

struct Instruction {
  std::uint32_t op;
  std::vector<std::uint32_t> operands;
};

struct Module {
  std::map<std::uint32_t, Instruction> defs;  // by result id
  std::map<std::uint32_t, std::string> names;
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::string> memberNames;
  std::map<std::uint32_t, std::map<std::uint32_t, std::uint32_t>> decorations;
  std::map<std::uint32_t, std::set<std::uint32_t>> flags;
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::map<std::uint32_t, std::uint32_t>> memberDecorations;
  std::vector<std::uint32_t> interface;
  std::set<std::uint32_t> referenced;  // ids that function bodies use
  std::uint32_t executionModel = ~0u;
  std::uint32_t localSize[3] = {1, 1, 1};
  std::uint32_t version = 0;
};

std::string literalString(const std::vector<std::uint32_t>& words, std::size_t from,
                          std::size_t* next = nullptr) {
  std::string s;
  std::size_t i = from;
  for (; i < words.size(); ++i) {
    bool end = false;
    for (int b = 0; b < 4; ++b) {
      char c = static_cast<char>((words[i] >> (8 * b)) & 0xff);
      if (c == 0) { end = true; break; }
      s.push_back(c);
    }
    if (end) { ++i; break; }
  }
  if (next) *next = i;
  return s;
}

// Result id position per opcode for the types and constants we keep.
bool hasResultFirst(std::uint32_t op) {
  return (op >= OpTypeBool && op <= OpTypePointer);
}

Module parse(const std::string& path, const std::vector<std::uint32_t>& words) {
  if (words.size() < 5 || words[0] != 0x07230203) fail(path, "not a SPIR-V module");
  Module m;
  m.version = words[1];
  for (std::size_t at = 5; at < words.size();) {
    const std::uint32_t count = words[at] >> 16, op = words[at] & 0xffff;
    if (count == 0 || at + count > words.size()) fail(path, "truncated instruction");
    std::vector<std::uint32_t> ops(words.begin() + at + 1, words.begin() + at + count);
    at += count;
    if (reachesMemory(op)) m.referenced.insert(ops.begin(), ops.end());
    switch (op) {
      case OpName: m.names[ops[0]] = literalString(ops, 1); break;
      case OpMemberName: m.memberNames[{ops[0], ops[1]}] = literalString(ops, 2); break;
      case OpEntryPoint: {
        if (m.executionModel != ~0u) fail(path, "more than one entry point");
        m.executionModel = ops[0];
        std::size_t next = 0;
        literalString(ops, 2, &next);
        m.interface.assign(ops.begin() + static_cast<long>(next), ops.end());
        break;
      }
      case OpExecutionMode:
        if (ops.size() >= 5 && ops[1] == 17) {
          m.localSize[0] = ops[2]; m.localSize[1] = ops[3]; m.localSize[2] = ops[4];
        }
        break;
      case OpDecorate:
        if (ops.size() >= 3) m.decorations[ops[0]][ops[1]] = ops[2];
        else m.flags[ops[0]].insert(ops[1]);
        break;
      case OpMemberDecorate:
        m.memberDecorations[{ops[0], ops[1]}][ops[2]] = ops.size() >= 4 ? ops[3] : 1;
        break;
      default:
        if (hasResultFirst(op)) {
          m.defs[ops[0]] = {op, ops};
        } else if (op == OpConstant || op == OpSpecConstant || op == OpSpecConstantTrue ||
                   op == OpSpecConstantFalse || op == OpVariable) {
          m.defs[ops[1]] = {op, ops};
        }
    }
  }
  if (m.version < 0x00010400) fail(path, "SPIR-V 1.4 or later is needed to see which resources are used");
  if (m.executionModel == ~0u) fail(path, "no entry point");
  return m;
}

bool decorated(const Module& m, std::uint32_t id, std::uint32_t decoration) {
  auto f = m.flags.find(id);
  if (f != m.flags.end() && f->second.count(decoration)) return true;
  auto d = m.decorations.find(id);
  return d != m.decorations.end() && d->second.count(decoration);
}

std::optional<std::uint32_t> decoration(const Module& m, std::uint32_t id, std::uint32_t which) {
  auto d = m.decorations.find(id);
  if (d == m.decorations.end()) return std::nullopt;
  auto v = d->second.find(which);
  if (v == d->second.end()) return std::nullopt;
  return v->second;
}

const Instruction& def(const Module& m, std::uint32_t id, const std::string& where) {
  auto it = m.defs.find(id);
  if (it == m.defs.end()) fail(where, "reference to an unknown id");
  return it->second;
}

std::uint32_t constantValue(const Module& m, std::uint32_t id, const std::string& where) {
  const auto& c = def(m, id, where);
  if (c.op != OpConstant) fail(where, "array length is not a plain constant");
  return c.operands[2];
}

struct Layout {
  std::uint32_t size;
  std::uint32_t align;
};

Layout layoutOf(const Module& m, std::uint32_t type, const std::string& where) {
  const auto& t = def(m, type, where);
  switch (t.op) {
    case OpTypeBool: return {4, 4};
    case OpTypeInt:
    case OpTypeFloat: return {t.operands[1] / 8, t.operands[1] / 8};
    case OpTypeVector: {
      auto c = layoutOf(m, t.operands[1], where);
      std::uint32_t n = t.operands[2];
      return {c.size * n, c.size * (n == 3 ? 4 : n)};
    }
    case OpTypeArray: {
      auto e = layoutOf(m, t.operands[1], where);
      auto stride = decoration(m, type, ArrayStride).value_or(e.size);
      return {stride * constantValue(m, t.operands[2], where), e.align};
    }
    case OpTypeStruct: {
      std::uint32_t extent = 0, align = 4;
      for (std::size_t i = 1; i < t.operands.size(); ++i) {
        auto member = layoutOf(m, t.operands[i], where);
        std::uint32_t offset = 0;
        auto md = m.memberDecorations.find({type, static_cast<std::uint32_t>(i - 1)});
        if (md != m.memberDecorations.end() && md->second.count(Offset)) offset = md->second.at(Offset);
        extent = std::max(extent, offset + member.size);
        align = std::max(align, member.align);
      }
      return {(extent + align - 1) / align * align, align};
    }
    case OpTypeRuntimeArray: return {0, layoutOf(m, t.operands[1], where).align};
    default: fail(where, "unsupported member type in a buffer record (use scalars, vectors, arrays, structs)");
  }
}

// The layer's PixelFormat for an image format a storage texture declares
// (Invalid when it declares none or one the layer does not make).
std::string pixelFormatOf(std::uint32_t imageFormat) {
  switch (imageFormat) {
    case 1: return "RGBA32Float";
    case 2: return "RGBA16Float";
    case 3: return "R32Float";
    case 4: return "RGBA8Unorm";
    case 7: return "RG32Float";
    case 10: return "RGBA16Unorm";
    case 12: return "RG16Unorm";
    case 14: return "R16Unorm";
    default: return "Invalid";
  }
}

struct Reflected {
  std::uint32_t binding;
  std::uint32_t count = 1;
  std::string kind;    // SampledTexture, StorageTexture, StorageBuffer, Sampler
  std::string access;  // Read, Write, ReadWrite
  std::uint32_t recordSize = 0;
  std::uint32_t runtimeStride = 0;
  std::string format = "Invalid";  // a storage texture's declared PixelFormat
  std::string typeName;
  bool runtimeArray = false;
  std::string variable;
};

std::vector<Reflected> reflect(const Module& m, const std::string& path) {
  std::vector<Reflected> out;
  for (std::uint32_t id : m.interface) {
    const auto& var = def(m, id, path);
    if (var.op != OpVariable || !m.referenced.count(id)) continue;  // declared, never used
    const std::uint32_t storage = var.operands[2];
    if (storage == PushConstant) fail(path, "push constants are not used by this layer; pass records with setBytes");
    if (storage != UniformConstant && storage != Uniform && storage != StorageBuffer) continue;
    const std::string name = m.names.count(id) ? m.names.at(id) : "#" + std::to_string(id);
    const std::string where = path + ": '" + name + "'";
    auto set = decoration(m, id, DescriptorSet);
    auto binding = decoration(m, id, Binding);
    if (!binding) fail(where, "has no binding");
    if (set.value_or(0) != 0) fail(where, "must be in descriptor set 0");
    Reflected r;
    r.binding = *binding;
    r.variable = name;
    const auto& pointer = def(m, var.operands[0], where);
    std::uint32_t type = pointer.operands[2];
    if (def(m, type, where).op == OpTypeArray) {
      r.count = constantValue(m, def(m, type, where).operands[2], where);
      type = def(m, type, where).operands[1];
    }
    const auto& t = def(m, type, where);
    if (t.op == OpTypeImage) {
      const std::uint32_t sampled = t.operands[6];
      if (sampled == 1) {
        r.kind = "SampledTexture";
        r.access = "Read";
      } else {
        r.kind = "StorageTexture";
        const bool noRead = decorated(m, id, NonReadable), noWrite = decorated(m, id, NonWritable);
        r.access = noRead ? "Write" : noWrite ? "Read" : "ReadWrite";
        r.format = pixelFormatOf(t.operands[7]);
      }
    } else if (t.op == OpTypeSampler) {
      r.kind = "Sampler";
      r.access = "Read";
      if (r.binding != kLinearSampler && r.binding != kNearestSampler) {
        fail(where, "samplers live at bindings 60 (linear) and 61 (nearest)");
      }
    } else if (t.op == OpTypeSampledImage) {
      fail(where, "combined image samplers are not used; pair a texture2D with linearClamp or nearestClamp");
    } else if (t.op == OpTypeStruct && (storage == StorageBuffer || decorated(m, type, BufferBlock))) {
      r.kind = "StorageBuffer";
      bool allReadOnly = true;
      const std::size_t members = t.operands.size() - 1;
      for (std::uint32_t i = 0; i < members; ++i) {
        auto md = m.memberDecorations.find({type, i});
        if (md == m.memberDecorations.end() || !md->second.count(NonWritable)) allReadOnly = false;
      }
      r.access = allReadOnly ? "Read" : "ReadWrite";
      const std::uint32_t last = t.operands.back();
      if (def(m, last, where).op == OpTypeRuntimeArray) {
        r.runtimeArray = true;
        r.runtimeStride = decoration(m, last, ArrayStride).value_or(0);
      }
      r.recordSize = layoutOf(m, type, where).size;
      if (r.runtimeArray) {
        // The fixed part ends where the runtime array starts.
        auto md = m.memberDecorations.find({type, static_cast<std::uint32_t>(members - 1)});
        r.recordSize = md != m.memberDecorations.end() && md->second.count(Offset) ? md->second.at(Offset) : 0;
      }
      if (members == 1 && def(m, t.operands[1], where).op == OpTypeStruct) {
        r.typeName = m.names.count(t.operands[1]) ? m.names.at(t.operands[1]) : "";
      }
    } else if (t.op == OpTypeStruct && storage == Uniform && decorated(m, type, Block)) {
      // A fragment twin's record: every pixel of a draw reads the same one,
      // which a software device reads once for all lanes only from here.
      r.kind = "UniformBuffer";
      r.access = "Read";
      r.recordSize = layoutOf(m, type, where).size;
      const std::size_t members = t.operands.size() - 1;
      if (members == 1 && def(m, t.operands[1], where).op == OpTypeStruct) {
        r.typeName = m.names.count(t.operands[1]) ? m.names.at(t.operands[1]) : "";
      }
    } else {
      fail(where, "uniform blocks hold only fragment twins' records; others are read-only storage buffers (std430)");
    }
    out.push_back(r);
  }
  return out;
}

// ---- checking the declarations against the SPIR-V -------------------------

// A fragment twin writes its one picture through its colour output, so the
// kernel's written texture may be unused there.
void check(const std::string& source, const std::vector<Declared>& declared,
           const std::vector<Reflected>& used, bool twin) {
  std::map<std::uint32_t, const Reflected*> byBinding;
  for (const auto& r : used) byBinding[r.binding] = &r;
  std::set<std::uint32_t> matched;
  for (const auto& d : declared) {
    const std::string where = source + ":" + std::to_string(d.line);
    const std::uint32_t binding = d.texture ? d.index : kBufferBase + d.index;
    auto it = byBinding.find(binding);
    const std::string what = std::string(d.texture ? "texture " : "buffer ") +
                             std::to_string(d.index) + " '" + d.name + "'";
    if (it == byBinding.end()) {
      if (twin && d.texture && d.access == "write") continue;
      fail(where, what + " is declared but the SPIR-V uses nothing at binding " + std::to_string(binding));
    }
    const Reflected& r = *it->second;
    matched.insert(binding);
    if (d.texture) {
      if (r.kind != "SampledTexture" && r.kind != "StorageTexture") {
        fail(where, what + ": binding " + std::to_string(binding) + " holds a " + r.kind);
      }
      const bool ok = (d.access == "sampled" && r.kind == "SampledTexture") ||
                      (d.access == "read" && r.access == "Read") ||
                      (d.access == "write" && r.kind == "StorageTexture" && r.access == "Write") ||
                      (d.access == "readwrite" && r.kind == "StorageTexture" && r.access == "ReadWrite");
      if (!ok) fail(where, what + " is declared " + d.access + " but the SPIR-V has a " + r.kind + " (" + r.access + ")");
      if (r.count != d.count) {
        fail(where, what + " is declared with " + std::to_string(d.count) + " element(s), the SPIR-V has " + std::to_string(r.count));
      }
    } else {
      const bool record = twin && r.kind == "UniformBuffer" && d.access == "read";
      if (r.kind != "StorageBuffer" && !record) {
        fail(where, what + ": binding " + std::to_string(binding) + " holds a " + r.kind);
      }
      const bool wantWrite = d.access == "readwrite";
      if (wantWrite != (r.access == "ReadWrite")) {
        fail(where, what + " is declared " + d.access + " but the SPIR-V block is " + (r.access == "Read" ? "readonly" : "writable"));
      }
      const bool wantRuntime = d.type.size() > 2 && d.type.compare(d.type.size() - 2, 2, "[]") == 0;
      if (wantRuntime != r.runtimeArray) {
        fail(where, what + " is declared " + (wantRuntime ? "with" : "without") + " a runtime array, the SPIR-V block is not so");
      }
      if (!r.typeName.empty() && r.typeName != d.type) {
        fail(where, what + " is declared as " + d.type + " but the block holds a " + r.typeName);
      }
    }
  }
  for (const auto& r : used) {
    if (matched.count(r.binding) || r.kind == "Sampler") continue;
    fail(source, "'" + r.variable + "' at binding " + std::to_string(r.binding) +
                     " is used but not declared in the opening block");
  }
}

// ---- output ---------------------------------------------------------------

struct Function {
  std::string name;
  std::string stage;
  std::vector<std::uint32_t> words;
  std::vector<Reflected> bindings;
  struct Constant { std::string name; std::uint32_t id; std::string type; };
  std::vector<Constant> constants;
  std::uint32_t localSize[3] = {1, 1, 1};
  bool specialisable = false;
};

std::vector<std::uint32_t> readWords(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail(path, "cannot read");
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() % 4) fail(path, "size is not a whole number of words");
  std::vector<std::uint32_t> words(bytes.size() / 4);
  std::memcpy(words.data(), bytes.data(), bytes.size());
  return words;
}

// The function's name and stage come from the SPIR-V file, `<name>.<stage>.spv`:
// a compute kernel's fragment twin is compiled from the kernel's own source.
Function build(const std::string& source, const std::string& spirv) {
  Function f;
  const std::filesystem::path p = std::filesystem::path(spirv).stem();
  f.name = p.stem().string();
  const std::string ext = p.extension().string();
  f.stage = ext == ".comp" ? "Compute" : ext == ".vert" ? "Vertex" : ext == ".frag" ? "Fragment" : "";
  if (f.stage.empty()) fail(source, "unknown shader stage (use .comp, .vert or .frag)");
  f.words = readWords(spirv);
  Module m = parse(spirv, f.words);
  const std::uint32_t expectedModel = f.stage == "Compute" ? 5 : f.stage == "Vertex" ? 0 : 4;
  if (m.executionModel != expectedModel) fail(source, "entry point does not match the file's stage");
  auto used = reflect(m, source);
  const bool twin = f.stage == "Fragment" && std::filesystem::path(source).extension() == ".comp";
  check(source, readDeclarations(source), used, twin);
  std::sort(used.begin(), used.end(), [](auto& a, auto& b) { return a.binding < b.binding; });
  f.bindings = used;
  std::copy(std::begin(m.localSize), std::end(m.localSize), f.localSize);
  int localIds = 0;
  for (const auto& [id, decos] : m.decorations) {
    auto specId = decos.find(SpecId);
    if (specId == decos.end()) continue;
    const auto& c = def(m, id, source);
    const auto& type = def(m, c.operands[0], source);
    if (specId->second >= kLocalSizeBase && specId->second < kLocalSizeBase + 3) {
      ++localIds;
      if (c.op == OpSpecConstant) f.localSize[specId->second - kLocalSizeBase] = c.operands[2];
      continue;
    }
    std::string t = type.op == OpTypeBool ? "Bool"
                    : type.op == OpTypeFloat ? "Float"
                    : type.op == OpTypeInt ? (type.operands[2] ? "Int" : "UInt")
                                           : "";
    if (t.empty() || (type.op != OpTypeBool && type.operands[1] != 32)) {
      fail(source, "specialisation constants are 32-bit scalars or booleans");
    }
    if (!m.names.count(id)) fail(source, "specialisation constant " + std::to_string(specId->second) + " has no name");
    f.constants.push_back({m.names.at(id), specId->second, t});
  }
  std::sort(f.constants.begin(), f.constants.end(), [](auto& a, auto& b) { return a.id < b.id; });
  if (f.stage == "Compute") {
    if (localIds != 3) {
      fail(source, "compute kernels declare layout(local_size_x_id = 100, local_size_y_id = 101, local_size_z_id = 102) in;");
    }
    f.specialisable = true;
  }
  return f;
}

void write(const std::vector<Function>& functions, const std::string& ns, const std::string& fn,
           const std::string& cppPath, const std::string& headerPath) {
  std::ostringstream cpp;
  cpp << "// Generated by embed_spirv from the kernel sources; do not edit.\n"
      << "#include \"orvelune/gpu/shader_library.h\"\n\nnamespace {\n\n"
      << "using namespace orvelune::gpu;\n\n";
  for (std::size_t i = 0; i < functions.size(); ++i) {
    const auto& f = functions[i];
    cpp << "// " << f.name << "\nconstexpr std::uint32_t kWords" << i << "[] = {";
    for (std::size_t w = 0; w < f.words.size(); ++w) {
      cpp << (w % 8 ? " " : "\n    ") << "0x" << std::hex << f.words[w] << std::dec << "u,";
    }
    cpp << "\n};\n";
    if (!f.bindings.empty()) {
      cpp << "constexpr ShaderBinding kBindings" << i << "[] = {\n";
      for (const auto& b : f.bindings) {
        cpp << "    {" << b.binding << ", " << b.count << ", BindingKind::" << b.kind
            << ", BindingAccess::" << b.access << ", " << b.recordSize << ", " << b.runtimeStride
            << ", PixelFormat::" << b.format << "},\n";
      }
      cpp << "};\n";
    }
    if (!f.constants.empty()) {
      cpp << "constexpr SpecConstant kConstants" << i << "[] = {\n";
      for (const auto& c : f.constants) {
        cpp << "    {\"" << c.name << "\", " << c.id << ", ConstantType::" << c.type << "},\n";
      }
      cpp << "};\n";
    }
    cpp << "\n";
  }
  cpp << "constexpr ShaderFunction kFunctions[] = {\n";
  for (std::size_t i = 0; i < functions.size(); ++i) {
    const auto& f = functions[i];
    cpp << "    {\"" << f.name << "\", ShaderStage::" << f.stage << ", kWords" << i << ", "
        << f.words.size() << ", " << (f.bindings.empty() ? "nullptr" : "kBindings" + std::to_string(i))
        << ", " << f.bindings.size() << ", "
        << (f.constants.empty() ? "nullptr" : "kConstants" + std::to_string(i)) << ", "
        << f.constants.size() << ", {" << f.localSize[0] << ", " << f.localSize[1] << ", "
        << f.localSize[2] << "}, " << (f.specialisable ? "true" : "false") << "},\n";
  }
  cpp << "};\n\n}  // namespace\n\nnamespace " << ns << " {\n\n"
      << "const orvelune::gpu::ShaderLibrary& " << fn << "() {\n"
      << "  static const orvelune::gpu::ShaderLibrary library(kFunctions, "
      << functions.size() << ");\n  return library;\n}\n\n}  // namespace " << ns << "\n";

  std::ostringstream h;
  h << "// Generated by embed_spirv; do not edit.\n#pragma once\n\n"
    << "#include \"orvelune/gpu/shader_library.h\"\n\nnamespace " << ns << " {\n\n"
    << "const orvelune::gpu::ShaderLibrary& " << fn << "();\n\n}  // namespace " << ns << "\n";

  // Rewrite only on change so that dependants are not rebuilt needlessly.
  auto store = [](const std::string& path, const std::string& text) {
    std::ifstream old(path, std::ios::binary);
    std::string current((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
    if (old && current == text) return;
    const std::string temp = path + ".tmp";
    {
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      out << text;
      out.flush();
      if (!out) fail(path, "cannot write");
    }
    std::filesystem::rename(temp, path);
  };
  store(cppPath, cpp.str());
  store(headerPath, h.str());
}

}  // namespace

int main(int argc, char** argv) {
  std::string ns, fn, cppPath, headerPath;
  std::vector<std::pair<std::string, std::string>> inputs;
  try {
    for (int i = 1; i < argc; ++i) {
      std::string arg = argv[i];
      auto value = [&]() -> std::string {
        if (i + 1 >= argc) fail("embed_spirv", arg + " needs a value");
        return argv[++i];
      };
      if (arg == "--namespace") ns = value();
      else if (arg == "--function") fn = value();
      else if (arg == "--cpp") cppPath = value();
      else if (arg == "--header") headerPath = value();
      else {
        if (i + 1 >= argc) fail("embed_spirv", "each source needs its SPIR-V file");
        inputs.emplace_back(arg, argv[++i]);
      }
    }
    if (ns.empty() || fn.empty() || cppPath.empty() || headerPath.empty()) {
      fail("embed_spirv", "usage: --namespace NS --function NAME --cpp OUT --header OUT SOURCE SPIRV...");
    }
    std::vector<Function> functions;
    std::set<std::string> names;
    for (const auto& [source, spirv] : inputs) {
      functions.push_back(build(source, spirv));
      if (!names.insert(functions.back().name).second) fail(source, "two functions named " + functions.back().name);
    }
    std::sort(functions.begin(), functions.end(), [](auto& a, auto& b) { return a.name < b.name; });
    write(functions, ns, fn, cppPath, headerPath);
  } catch (const Failure& failure) {
    std::cerr << failure.text << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "embed_spirv: error: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
