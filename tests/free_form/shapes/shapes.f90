! SHAPES: resolves names by scope, generic interfaces and type-bound procedures.
program shapes
  use shapes_mod
  use scene_mod
  use pool_mod, only: pool_init => init, drain
  implicit none
  type(circle_t) :: c
  type(square_t) :: sq
  class(shape_t), allocatable :: s
  type(scene_t) :: sc
  real :: x, a
  integer :: n

  c = make_shape(2.0)
  sq = make_shape(side=1.0, label='b')
  allocate (s, source=c)
  a = c%area() + s%area()
  call s%describe()
  call sq%describe()
  call sq%grow(0.5)
  call init(sc)
  call pool_init()
  call drain(3)
  x = 1.0
  n = 1
  call scale(x)
  call show()
  call tidy()
  call report('done')

contains

  subroutine show()
    print *, 'shapes'
  end subroutine show

  subroutine tidy()
    call report('tidy')
  end subroutine tidy

end program shapes
