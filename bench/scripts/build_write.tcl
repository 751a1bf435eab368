proc main {n} {
    set t ""
    for {set i 1} {$i <= $n} {incr i} { append t "0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopq\n" }
    set f [file tempfile path]
    fconfigure $f -translation binary
    puts -nonewline $f $t
    close $f
    set f [open $path r]
    fconfigure $f -translation binary
    set back [read $f]
    close $f
    file delete $path
    puts "build_write: [string length $back]"
}
main [expr {[lindex $argv 0] * 10000}]
