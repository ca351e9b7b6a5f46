// The assembly thunk behind CallNative. Its frame, by offset from EBP:
//
//    +8 function   +12 arguments   +16 count   +20 result
//   -12 saved registers
//   -20 the registration of its structured exception handler
//       128 zero bytes, for a function that takes more arguments than it was declared with
//       the arguments
#include "platform/native_call.h"

#include <cstddef>

extern "C" bool TalmicNativeThunk(void* function, const uint32_t* arguments, size_t count,
                                  talmic::NativeResult* result);
static_assert(offsetof(talmic::NativeResult, real) == 8);

asm(R"(
    .intel_syntax noprefix
    .text
_TalmicNativeThunk:
    push ebp
    mov ebp, esp
    push ebx
    push esi
    push edi
    push offset .Lhandler
    push dword ptr fs:[0]
    mov fs:[0], esp

    mov ecx, [ebp + 16]
    lea eax, [ecx * 4 + 128]
    sub esp, eax
    mov edi, esp
    mov esi, [ebp + 12]
    rep movsd
    mov ecx, 128 / 4
    xor eax, eax
    rep stosd

    fnstsw ax
    mov ebx, eax
    call [ebp + 8]
    mov ecx, [ebp + 20]
    mov [ecx], eax
    fnstsw ax
    xor eax, ebx
    test ah, 0x38                     # has the top of the x87 stack moved?
    mov al, 1
    jz .Lleave
    fstp qword ptr [ecx + 8]

.Lleave:
    lea esp, [ebp - 20]
    pop dword ptr fs:[0]
    pop ecx
    pop edi
    pop esi
    pop ebx
    pop ebp
    ret

.Lhandler:                            # (exception record, registration, ...)
    mov eax, [esp + 4]
    test dword ptr [eax + 4], 6       # EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND
    jnz .Lpass
    cmp dword ptr [eax], 0xC0000000   # ERROR_SEVERITY_ERROR
    jb .Lpass
    mov ecx, [esp + 8]
    push 0
    push eax
    push offset .Lunwound
    push ecx
    call "_RtlUnwind@16"
.Lunwound:
    mov ebp, [esp + 8]
    add ebp, 20
    emms
    xor eax, eax
    jmp .Lleave
.Lpass:
    mov eax, 1                        # ExceptionContinueSearch
    ret
    .att_syntax
)");

namespace talmic {

std::optional<NativeResult> CallNative(void* function, std::span<const uint32_t> arguments) {
  NativeResult result{};
  if (!TalmicNativeThunk(function, arguments.data(), arguments.size(), &result)) return {};
  return result;
}

}  // namespace talmic
