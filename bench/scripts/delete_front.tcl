proc main {n} {
    set t [string repeat "abcde" $n]
    set d 0
    while {$t ne ""} { set t [string range $t 1 end]; incr d }
    puts "delete_front: $d"
}
main [expr {[lindex $argv 0] * 20000}]
