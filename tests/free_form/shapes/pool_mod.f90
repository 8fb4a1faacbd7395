! A pool with an INIT of its own and a separate module procedure.
module pool_mod
  implicit none
  integer :: level = 0

  interface
    module subroutine drain(amount)
      integer, intent(in) :: amount
    end subroutine drain
  end interface

contains

  subroutine init()
    call helper()
  contains
    subroutine helper()
      level = 10
    end subroutine helper
  end subroutine init

end module pool_mod
