; KEYGATE.COM: the measuring peer's program for bench/measure_window.sh. A
; text line where the presentation's title stands (row 3, column 28 of the
; 80x25 text screen), then a wait for a key that polls the BIOS over and
; over, as a DOS program of its time waits; the key ends it.
;   nasm -f bin -o KEYGATE.COM keygate.asm
        cpu     386
        org     100h

TITLE_ROW       equ 3
TITLE_COLUMN    equ 28

start:  mov     ax, 0003h               ; text mode 3, which clears the screen
        int     10h
        mov     ah, 02h                 ; the cursor to the title's place
        xor     bh, bh
        mov     dh, TITLE_ROW
        mov     dl, TITLE_COLUMN
        int     10h
        mov     dx, line                ; the line, through DOS
        mov     ah, 09h
        int     21h
poll:   mov     ah, 01h                 ; a key there yet?
        int     16h
        jz      poll
        xor     ah, ah                  ; take it
        int     16h
        mov     ax, 4C00h
        int     21h

line:   db      'KEY GATE', '$'
