! The body of DRAIN, and a procedure of the submodule's own.
submodule (pool_mod) pool_impl
  implicit none
contains

  module procedure drain
    level = level - amount
    call tally()
  end procedure drain

  subroutine tally()
    print *, 'level', level
  end subroutine tally

end submodule pool_impl
