; REPLAY.COM: replays a recorded VGA trace on the VGA this program runs on,
; and dumps the four bit planes at every mark of the trace.
;
; Assemble with: nasm -f bin -o REPLAY.COM replay.asm
;
; Files, all in the current directory:
;   TRACE.BIN   input: the trace (format below)
;   READS.BIN   output: the byte returned by every READ record, in order
;   DUMPnn.BIN  output: at MARK nn (00 to 99), planes 0, 1, 2 and 3 in that
;               order, 65,536 bytes each (262,144 bytes)
;   RESULT.TXT  output, written last: "OK", or a one-line error
;
; TRACE.BIN is the 4 bytes "KNVT", then records of 5 bytes each: a kind byte,
; then an address word and a value word, both little-endian.
;   0 OUT8     port, value (low byte)   OUT dx, al
;   1 OUT16    port, value              OUT dx, ax
;   2 READ     offset, ignored          MOV al, [A000:offset]
;   3 WRITE    offset, value (low byte) MOV [A000:offset], al
;   4 MODE     ignored, mode            INT 10h, AH = 00h
;   5 MARK     ignored, number          dump the planes to DUMPnn.BIN
;   6 LATCHES  planes 1:0, planes 3:2   load the four latches with these bytes
;
; A dump and a latch load leave the trace's state as they found it: the
; sequencer and graphics-controller index registers and every data register
; that they program are read back first and written back afterwards. A dump
; reads all of video memory and so leaves the latches loaded from its last
; byte; a trace that needs its latches after a mark follows the MARK with a
; LATCHES record. A latch load borrows the byte at offset FFFFh of each plane
; and puts it back: it writes the four bytes one plane at a time, reads them
; into the latches, then writes the old bytes back (writes leave the latches
; alone).
;
; Nothing is printed: in a graphics mode the text would land in the planes.

        cpu     186
        org     100h

KIND_COUNT      equ 7
RECORD_SIZE     equ 5
CHUNK_SIZE      equ RECORD_SIZE * 6000  ; whole records only
READS_SIZE      equ 4096
VIDEO_SEGMENT   equ 0A000h
HALF_PLANE      equ 8000h
SCRATCH_OFFSET  equ 0FFFFh

SEQ_INDEX       equ 3C4h
SEQ_DATA        equ 3C5h
GC_INDEX        equ 3CEh
GC_DATA         equ 3CFh
SEQ_MAP_MASK    equ 2
GC_ENABLE_SR    equ 1
GC_ROTATE       equ 3
GC_READ_MAP     equ 4
GC_MODE         equ 5
GC_BIT_MASK     equ 8
MODE_READ_1     equ 08h             ; read mode bit of the mode register
MODE_WRITE_BITS equ 03h             ; write mode bits

start:
        ; A .COM owns all memory: keep 64 KiB for the program and take
        ; another 64 KiB for copying a plane out.
        mov     ah, 4Ah
        mov     bx, 1000h
        int     21h
        mov     dx, msg_memory
        jc      fail
        mov     ah, 48h
        mov     bx, 1000h
        int     21h
        mov     dx, msg_memory
        jc      fail
        mov     [plane_segment], ax

        mov     ax, 3D00h               ; open TRACE.BIN for reading
        mov     dx, trace_name
        int     21h
        mov     dx, msg_open
        jc      fail
        mov     [trace_handle], ax

        mov     dx, reads_name
        call    create_file
        mov     [reads_handle], ax

        mov     bx, [trace_handle]      ; the magic
        mov     cx, 4
        mov     dx, chunk
        mov     ah, 3Fh
        int     21h
        mov     dx, msg_read
        jc      fail
        mov     dx, msg_magic
        cmp     ax, 4
        jne     fail
        mov     ax, [chunk]
        cmp     ax, [magic]
        jne     fail
        mov     ax, [chunk + 2]
        cmp     ax, [magic + 2]
        jne     fail

next_chunk:
        mov     bx, [trace_handle]
        mov     cx, CHUNK_SIZE
        mov     dx, chunk
        mov     ah, 3Fh
        int     21h
        mov     dx, msg_read
        jc      fail
        test    ax, ax
        jz      finish
        add     ax, chunk
        mov     [chunk_end], ax
        mov     si, chunk

next_record:
        mov     ax, [chunk_end]
        sub     ax, si
        jz      next_chunk
        mov     dx, msg_truncated       ; chunks hold whole records, so a
        cmp     ax, RECORD_SIZE         ; short rest is a cut-off file
        jb      fail
        lodsb                           ; al = kind
        mov     dx, [si]                ; dx = address
        mov     cx, [si + 2]            ; cx = value
        add     si, 4
        cmp     al, KIND_COUNT
        jae     bad_kind
        xor     ah, ah
        mov     bx, ax
        shl     bx, 1
        jmp     [handlers + bx]
bad_kind:
        mov     dx, msg_kind
        jmp     fail

handlers:
        dw      do_out8, do_out16, do_read, do_write, do_mode, do_mark, do_latches

do_out8:
        mov     al, cl
        out     dx, al
        jmp     next_record

do_out16:
        mov     ax, cx
        out     dx, ax
        jmp     next_record

do_read:
        mov     ax, VIDEO_SEGMENT
        mov     es, ax
        mov     bx, dx
        mov     al, [es:bx]
        mov     di, [reads_fill]
        mov     [di], al
        inc     di
        mov     [reads_fill], di
        cmp     di, reads_buffer + READS_SIZE
        jb      next_record
        call    flush_reads
        jmp     next_record

do_write:
        mov     ax, VIDEO_SEGMENT
        mov     es, ax
        mov     bx, dx
        mov     [es:bx], cl
        jmp     next_record

do_mode:
        mov     al, cl
        mov     ah, 00h
        push    si
        int     10h
        pop     si
        jmp     next_record

do_mark:
        push    si
        call    dump_planes
        pop     si
        jmp     next_record

do_latches:
        push    si
        call    load_latches
        pop     si
        jmp     next_record

finish:
        call    flush_reads
        mov     bx, [reads_handle]
        mov     ah, 3Eh
        int     21h
        mov     dx, msg_ok
        call    write_result
        mov     ax, 4C00h
        int     21h

; Writes the message at dx (ended by '$') to RESULT.TXT and ends with code 1.
fail:
        push    cs
        pop     ds
        call    write_result
        mov     ax, 4C01h
        int     21h

; Writes the message at dx (ended by '$') to RESULT.TXT.
write_result:
        mov     di, dx                  ; length up to the '$'
        mov     cx, 0
.measure:
        cmp     byte [di], '$'
        je      .measured
        inc     di
        inc     cx
        jmp     .measure
.measured:
        push    cx
        push    dx
        mov     ah, 3Ch
        xor     cx, cx
        mov     dx, result_name
        int     21h
        pop     dx
        pop     cx
        jc      .done                   ; nowhere to report to
        mov     bx, ax
        mov     ah, 40h
        int     21h
        mov     ah, 3Eh
        int     21h
.done:
        ret

; Creates the file named at dx; returns its handle in ax.
create_file:
        mov     ah, 3Ch
        xor     cx, cx
        int     21h
        mov     dx, msg_create
        jc      fail
        ret

; Writes cx bytes from ds:dx to handle bx, failing unless all were written.
write_all:
        push    cx
        mov     ah, 40h
        int     21h
        pop     cx
        push    cs
        pop     ds
        mov     dx, msg_write
        jc      fail
        cmp     ax, cx
        jne     fail
        ret

flush_reads:
        mov     cx, [reads_fill]
        sub     cx, reads_buffer
        jz      .empty
        mov     bx, [reads_handle]
        mov     dx, reads_buffer
        call    write_all
        mov     word [reads_fill], reads_buffer
.empty:
        ret

; Sets graphics-controller register al to ah.
set_gc:
        mov     dx, GC_INDEX
        out     dx, ax
        ret

; Sets the sequencer map mask to al.
set_map_mask:
        mov     ah, al
        mov     al, SEQ_MAP_MASK
        mov     dx, SEQ_INDEX
        out     dx, ax
        ret

; Selects plane al for reading in read mode 0.
select_read_plane:
        mov     ah, al
        mov     al, GC_READ_MAP
        call    set_gc
        mov     ah, [saved_gc + GC_MODE]
        and     ah, ~MODE_READ_1 & 0FFh
        mov     al, GC_MODE
        jmp     set_gc

; Keeps the index registers and the data registers that a dump or a latch
; load programs.
save_registers:
        mov     dx, SEQ_INDEX
        in      al, dx
        mov     [saved_seq_index], al
        mov     al, SEQ_MAP_MASK
        out     dx, al
        inc     dx
        in      al, dx
        mov     [saved_map_mask], al
        mov     dx, GC_INDEX
        in      al, dx
        mov     [saved_gc_index], al
        mov     si, saved_gc_list
.next:
        lodsb
        cmp     al, 0FFh
        je      .done
        mov     dx, GC_INDEX
        out     dx, al
        inc     dx
        mov     bl, al
        xor     bh, bh
        in      al, dx
        mov     [saved_gc + bx], al
        jmp     .next
.done:
        ret

restore_registers:
        mov     si, saved_gc_list
.next:
        lodsb
        cmp     al, 0FFh
        je      .done
        mov     bl, al
        xor     bh, bh
        mov     ah, [saved_gc + bx]
        call    set_gc
        jmp     .next
.done:
        mov     al, [saved_map_mask]
        call    set_map_mask
        mov     dx, SEQ_INDEX
        mov     al, [saved_seq_index]
        out     dx, al
        mov     dx, GC_INDEX
        mov     al, [saved_gc_index]
        out     dx, al
        ret

; MARK: cx = number, 0 to 99.
dump_planes:
        mov     dx, msg_mark
        cmp     cx, 99
        ja      fail
        mov     ax, cx
        mov     bl, 10
        div     bl
        add     ax, '00'
        mov     [dump_digits], ax
        mov     dx, dump_name
        call    create_file
        mov     [dump_handle], ax
        call    save_registers
        xor     bp, bp                  ; bp = plane
.plane:
        mov     ax, bp
        call    select_read_plane
        push    ds                      ; copy the plane out with the CPU
        mov     es, [plane_segment]
        mov     ax, VIDEO_SEGMENT
        mov     ds, ax
        xor     si, si
        xor     di, di
        mov     cx, HALF_PLANE
        rep     movsw
        pop     ds
        mov     bx, [dump_handle]
        mov     ds, [cs:plane_segment]
        xor     dx, dx
        mov     cx, HALF_PLANE
        call    write_all               ; comes back with ds = cs
        mov     bx, [dump_handle]
        mov     ds, [cs:plane_segment]
        mov     dx, HALF_PLANE
        mov     cx, HALF_PLANE
        call    write_all
        inc     bp
        cmp     bp, 4
        jb      .plane
        mov     bx, [dump_handle]
        mov     ah, 3Eh
        int     21h
        jmp     restore_registers

; LATCHES: dx = latches 1:0, cx = latches 3:2.
load_latches:
        mov     [latch_bytes], dx
        mov     [latch_bytes + 2], cx
        call    save_registers
        mov     ax, VIDEO_SEGMENT
        mov     es, ax
        xor     bp, bp                  ; keep the scratch byte of each plane
.keep:
        mov     ax, bp
        call    select_read_plane
        mov     al, [es:SCRATCH_OFFSET]
        mov     [scratch_bytes + bp], al
        inc     bp
        cmp     bp, 4
        jb      .keep
        ; Plain writes: write mode 0, no set/reset, no rotation, replace,
        ; every bit.
        mov     ah, [saved_gc + GC_MODE]
        and     ah, ~(MODE_READ_1 | MODE_WRITE_BITS) & 0FFh
        mov     al, GC_MODE
        call    set_gc
        mov     ax, GC_ENABLE_SR
        call    set_gc
        mov     ax, GC_ROTATE
        call    set_gc
        mov     ax, 0FF00h | GC_BIT_MASK
        call    set_gc
        mov     si, latch_bytes
        call    write_scratch_planes
        mov     al, [es:SCRATCH_OFFSET] ; the latches take the four bytes
        mov     si, scratch_bytes
        call    write_scratch_planes
        jmp     restore_registers

; Writes the four bytes at si to the scratch byte, one plane at a time.
write_scratch_planes:
        mov     al, 1                   ; al = map mask of the plane
.plane:
        push    ax
        call    set_map_mask
        lodsb
        mov     [es:SCRATCH_OFFSET], al
        pop     ax
        shl     al, 1
        cmp     al, 10h
        jb      .plane
        ret

magic           db 'KNVT'
trace_name      db 'TRACE.BIN', 0
reads_name      db 'READS.BIN', 0
result_name     db 'RESULT.TXT', 0
dump_name       db 'DUMP'
dump_digits     db '00.BIN', 0
msg_ok          db 'OK$'
msg_memory      db 'replay: not enough memory$'
msg_open        db 'replay: cannot open TRACE.BIN$'
msg_create      db 'replay: cannot create an output file$'
msg_read        db 'replay: cannot read TRACE.BIN$'
msg_write       db 'replay: cannot write an output file (disk full?)$'
msg_magic       db 'replay: TRACE.BIN does not start with KNVT$'
msg_truncated   db 'replay: TRACE.BIN ends inside a record$'
msg_kind        db 'replay: unknown record kind in TRACE.BIN$'
msg_mark        db 'replay: mark number above 99$'

; Graphics-controller registers a dump or latch load programs, ended by FFh.
saved_gc_list   db GC_ENABLE_SR, GC_ROTATE, GC_READ_MAP, GC_MODE, GC_BIT_MASK, 0FFh

reads_fill      dw reads_buffer

section .bss
plane_segment   resw 1
trace_handle    resw 1
reads_handle    resw 1
dump_handle     resw 1
chunk_end       resw 1
saved_seq_index resb 1
saved_map_mask  resb 1
saved_gc_index  resb 1
saved_gc        resb 9
latch_bytes     resb 4
scratch_bytes   resb 4
reads_buffer    resb READS_SIZE
chunk           resb CHUNK_SIZE
